#include <gtest/gtest.h>

#include <VELTEventForwarder.h>
#include <VELTLog.h>
#include <VirtualTV.h>

#include "TvTestSupport.h"

namespace {

class LogAndEventTest : public velttest::TvTest {};

TEST_F(LogAndEventTest, LogLinesCarryTagPriorityAndSourcePrefix)
{
    VELT_LOGI("value is %d", 42);
    const int nLine = __LINE__ - 1;
    VELT_LOGE("went wrong: %s", "badly");
    std::vector<std::string> lines = veltemu::RecentLogLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("I/rerivudo("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("LogAndEventTest.cpp: TestBody(" + std::to_string(nLine) + ") > value is 42"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("E/rerivudo("), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("> went wrong: badly"), std::string::npos) << lines[1];
}

TEST_F(LogAndEventTest, ForwardingReachesTheListenerOnlyWhileRegistered)
{
    Json::Value event(Json::objectValue);
    event["id"] = "TimerCallback";
    {
        velttest::EventCollector collector;
        CVELTEventForwarder::Forward(event);
        ASSERT_EQ(collector.Events().size(), 1u);
        EXPECT_EQ(collector.Events()[0], event);
    }
    CVELTEventForwarder::Forward(event);  // no listener: nothing happens
}

}  // namespace
