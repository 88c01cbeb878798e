/*
 * Checks two shared helpers. ReplaceStr rewrites a string in place and is run over a table of
 * inputs. CheckFileExist answers whether a path exists and writes its answer at error priority
 * into the log that the TvTest fixture captures.
 */
#include <gtest/gtest.h>

#include <VELTCommonUtil.h>

#include <fstream>

#include "TvTestSupport.h"

namespace {

struct ReplaceCase {
    std::string text, from, to, expected;
};

TEST(ReplaceStr, ReplacesEachOriginalOccurrenceOnce)
{
    // Each row holds the text, the pattern, the replacement and the expected result. In the "aaa"
    // row the scan resumes after the inserted text, so replacing "a" with "aa" in three letters
    // gives six letters rather than looping forever.
    const ReplaceCase cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "a", "aa", "aaaaaa"},           // replacement contains the pattern
        {"xyx", "x", "xyx", "xyxyxyx"},
        {"%s and %s", "%s", "{}", "{} and {}"},
        {"no match", "zz", "y", "no match"},
        {"", "a", "b", ""},
        {"abab", "ab", "", ""},
    };
    for (const ReplaceCase& c : cases) {
        std::string text = c.text;
        ReplaceStr(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.from << " -> " << c.to;
    }
}

class CheckFileExistTest : public velttest::TvTest {};

TEST_F(CheckFileExistTest, AnswersAndLogsAtErrorPriority)
{
    const std::string present = Root() + "/present.txt";
    // The temporary stream is flushed and closed at the end of this statement, so the file exists
    // before CheckFileExist looks for it.
    std::ofstream(present) << "x";
    EXPECT_TRUE(CheckFileExist(present.c_str()));
    EXPECT_TRUE(LogContains("E/rerivudo"));
    EXPECT_TRUE(LogContains("[Test::check_existed] Path/File:[" + present + "] exist"));

    const std::string absent = Root() + "/absent.txt";
    EXPECT_FALSE(CheckFileExist(absent.c_str()));
    EXPECT_TRUE(LogContains("[Test::check_existed]:[" + absent + "]"));
    EXPECT_TRUE(LogContains("[Test::check_existed] Path/File:[" + absent + "] not exist"));
}

}  // namespace
