// A request the engine can no longer take is answered "fail", not "success".
#include <gtest/gtest.h>

#include <VELTRestMediator.h>

#include "TvTestSupport.h"

namespace velttest {
namespace {

class HandOverTest : public TvTest {};

TEST_F(HandOverTest, AFailedHandOverAnswersFail)
{
    CVELTRestMediator* pRest = CVELTRestMediator::GetInstance();
    pRest->StopWorker();
    action act;
    act.strCaller = "org.example.app";
    act.jsonRequest = ParseJson(R"({"func": "send", "params": {"requrl": "http://127.0.0.1:1/x",
                                    "smartHdParam": {"isUse": false}}})");
    EXPECT_EQ(pRest->CallRestAPI(act), "fail");
}

}  // namespace
}  // namespace velttest
