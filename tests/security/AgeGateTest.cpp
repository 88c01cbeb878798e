// The age gate asks the sign-in service afresh for every launch: an earlier
// user's answer, an answer that arrives after its wait ended, or no answer at
// all never lets an adult-only application through.
#include <gtest/gtest.h>

#include "LaunchTest.h"

namespace velttest {
namespace {

const char kAdult[] = R"({"func": "normal", "params": {"appId": "org.example.adult"}})";
const char kCertified[] = R"("answer": true, "result": 0, "birthday": "19850412")";

class AgeGateTest : public LaunchTest {
protected:
    void SetIdentity(int delayMs, const std::string& members)
    {
        Merge(ParseJson(R"({"signin": {"delay_ms": )" + std::to_string(delayMs) + R"(, "identity": {)" + members +
                        "}}}"));
    }
};

TEST_F(AgeGateTest, StaleOrMissingAnswersCountAsNotCertified)
{
    // A certified adult launches it; the next user's identity query answers nothing.
    SetIdentity(10, kCertified);
    ASSERT_EQ(Launch(kAdult)["result"], 0);
    SetIdentity(10, R"("answer": false)");
    EXPECT_EQ(Launch(kAdult)["result"], -1000);
    EXPECT_TRUE(LogContains("taken as not certified"));

    // A certified answer that comes after its wait ended lands in the next
    // query's wait: that query is not answered by it.
    SetIdentity(7000, kCertified);
    EXPECT_EQ(Launch(kAdult)["result"], -1000);
    SetIdentity(10, R"("answer": false)");
    EXPECT_EQ(Launch(kAdult)["result"], -1000);
    EXPECT_TRUE(WaitFor([this] { return LogContains("answer to an identity query no longer awaited"); }));

    EXPECT_EQ(Observe("web_launches").size(), 1u);  // only the certified launch went out
}

}  // namespace
}  // namespace velttest
