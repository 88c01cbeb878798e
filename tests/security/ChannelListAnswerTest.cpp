// One change of an operator key makes both channel-list helpers ask the
// operator box at once, with the same empty request id: each must still get
// its answer, so that both hold the box's list.
#include <gtest/gtest.h>

#include <EmuLocalServers.h>
#include <VirtualTV.h>
#include <ZQHelper.h>
#include <ZQHelperImp.h>

#include "ZQTestSupport.h"

namespace velttest {
namespace {

class ChannelListAnswerTest : public TvTest {
protected:
    Json::Value Call(const std::string& text, bool bSecondGeneration)
    {
        action act;
        act.jsonRequest = ParseJson(text);
        return bSecondGeneration ? CZQHelperImp::GetInstance()->CallZQHelperAPI(act)
                                 : CZQHelper::GetInstance()->CallZQHelperAPI(act);
    }
};

TEST_F(ChannelListAnswerTest, BothHelpersGetTheBoxsListAfterOneChange)
{
    std::string error;
    ASSERT_TRUE(veltemu::StartOperatorBox(&error)) << error;
    Json::Value profile = ZQProfile("US", "IP", 1, "X");
    profile["operator_box"]["routes"] = ParseJson(R"([
        {"method": "GET", "path": "/api/v1/info/getChannels", "body": {"channels": ["502", "504"]}}])");
    LoadProfile(profile);
    CZQHelper::GetInstance()->InitializeZQHelper();
    CZQHelperImp::GetInstance()->InitializeZQHelper();
    // The change restarts both helpers' timers; they fire together.
    Merge(ParseJson(R"({"settings": {"db/mw/mso_config": "changed"}})"));
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));

    const Json::Value list = ParseJson(R"(["502", "504"])");
    EXPECT_TRUE(WaitFor([&] { return Call(R"({"func": "getChList", "params": {}})", true)["rsp"] == list; }, 60000));
    EXPECT_TRUE(WaitFor([&] { return Call(R"({"func": "getMVPDChList"})", false)["rsp"]["mvpd_channel_array"] == list; }, 60000))
        << Call(R"({"func": "getMVPDChList"})", false);
    EXPECT_FALSE(LogContains("can not find the request from the request map"));
    veltemu::StopOperatorBox();
}

}  // namespace
}  // namespace velttest
