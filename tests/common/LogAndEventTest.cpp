/*
 * Checks the logging macros and the event forwarder through the emulator's log capture. Written
 * lines are read back with veltemu::RecentLogLines. Profile merges change the sink level and the
 * number of recent lines kept, which shows when the macros skip their arguments entirely. Events
 * passed to CVELTEventForwarder reach an EventCollector only while the collector exists.
 */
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
    // Taken right after the macro, so it matches the source line that was recorded.
    const int nLine = __LINE__ - 1;
    VELT_LOGE("went wrong: %s", "badly");
    std::vector<std::string> lines = veltemu::RecentLogLines(2);
    ASSERT_EQ(lines.size(), 2u);
    // A line holds a priority letter, the tag and "(", then the file, the function and the line
    // number in parentheses, then "> " and the message.
    EXPECT_NE(lines[0].find("I/rerivudo("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("LogAndEventTest.cpp: TestBody(" + std::to_string(nLine) + ") > value is 42"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("E/rerivudo("), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("> went wrong: badly"), std::string::npos) << lines[1];
}

// The conversions written by hand give what printf gives; text arguments have
// their control characters escaped, a precision included.
TEST_F(LogAndEventTest, ConversionsAsPrintfWithTextEscaped)
{
    const long long nMost = 9223372036854775807LL;
    const char kCut[] = {'a', 'b', 'c'};  // no terminator: the precision must stop the read
    // Covers the extremes of each length modifier. INT_MIN is written as -2147483647 - 1 because
    // the literal alone would not fit in int. %.*s with precision 2 prints "ab". A negative
    // precision counts as none, so -1 prints "all" whole. The newline and ESC in "a\nb\x1b" come
    // out as \n and \x1b.
    VELT_LOGI("%d %d %ld %lld %lld %llu %zu %.*s|%.*s|%s %d%%", 0, -2147483647 - 1, -42L, nMost, -nMost - 1,
              18446744073709551615ULL, static_cast<size_t>(1234567), 2, kCut, -1, "all", "a\nb\x1b", 7);
    VELT_LOGI("%5d|%x|%p", 42, 255, static_cast<void*>(nullptr));  // others: vsnprintf
    const std::vector<std::string> lines = veltemu::RecentLogLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("> 0 -2147483648 -42 9223372036854775807 -9223372036854775808 18446744073709551615 "
                            "1234567 ab|all|a\\nb\\x1b 7%"),
              std::string::npos)
        << lines[0];
    char expected[64];
    // The expected text comes from snprintf itself, because %p output differs between platforms.
    std::snprintf(expected, sizeof(expected), "> %5d|%x|%p", 42, 255, static_cast<void*>(nullptr));
    EXPECT_NE(lines[1].find(expected), std::string::npos) << lines[1];
}

// With no recent lines kept and the sink at "error", the platform drops info
// lines: the macros then neither evaluate their arguments nor format.
TEST_F(LogAndEventTest, LinesThePlatformDropsCostNothing)
{
    int evaluated = 0;
    // Counts evaluations of the argument, to show when a macro skips it.
    auto counted = [&evaluated] {
        ++evaluated;
        return "argument";
    };
    Json::Value quiet;
    quiet["log"]["recent_lines"] = 0;
    // Level "none" with no recent lines drops both info and error lines. Each macro returns 0
    // without touching its arguments.
    quiet["log"]["level"] = "none";
    std::string error;
    ASSERT_TRUE(veltemu::MergeProfile(quiet, &error)) << error;
    EXPECT_EQ(VELT_LOGI("dropped %s", counted()), 0);
    EXPECT_EQ(VELT_LOGE("dropped %s", counted()), 0);
    EXPECT_EQ(evaluated, 0);

    Json::Value errorsOnly;
    errorsOnly["log"]["level"] = "error";
    ASSERT_TRUE(veltemu::MergeProfile(errorsOnly, &error)) << error;
    EXPECT_EQ(VELT_LOGI("dropped %s", counted()), 0);
    // At "error" the error line is written and returns a positive count, while the info line still
    // costs nothing.
    EXPECT_GT(VELT_LOGE("kept %s", counted()), 0);
    EXPECT_EQ(evaluated, 1);

    Json::Value keepRecent;
    keepRecent["log"]["recent_lines"] = 10;
    ASSERT_TRUE(veltemu::MergeProfile(keepRecent, &error)) << error;
    // With recent lines kept again, the info line is formatted for them, so its argument is
    // evaluated once more.
    VELT_LOGI("recent again %s", counted());
    EXPECT_EQ(evaluated, 2);
    const std::vector<std::string> lines = veltemu::RecentLogLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("recent again argument"), std::string::npos) << lines[0];
}

TEST_F(LogAndEventTest, ForwardingReachesTheListenerOnlyWhileRegistered)
{
    Json::Value event(Json::objectValue);
    event["id"] = "TimerCallback";
    {
        // The collector listens for as long as it exists. Its scope ends before the last Forward.
        velttest::EventCollector collector;
        CVELTEventForwarder::Forward(event);
        ASSERT_EQ(collector.Events().size(), 1u);
        // The listener receives the event unchanged.
        EXPECT_EQ(collector.Events()[0], event);
    }
    CVELTEventForwarder::Forward(event);  // no listener: nothing happens
}

}  // namespace
