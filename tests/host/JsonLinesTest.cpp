// The comparison of host output with expected lines: the "…" stand-in for
// values that vary, and the rule for members the expected line does not name.
#include <gtest/gtest.h>

#include "JsonLines.h"
#include "TvTestSupport.h"

namespace velttest {
namespace {

TEST(JsonLinesMismatch, AnyValueAndMemberRules)
{
    // Each case parses both texts with ParseJson and states whether Mismatch should find nothing
    // under the given rule.
    struct Case {
        const char* expected;
        const char* actual;
        MemberRule rule;
        bool matches;
    };
    // A lone mark accepts any type, yet a missing member still fails because presence is checked
    // first; pattern parts must appear in order ("acb"), head and tail may not overlap ("aba"),
    // and Exactly also applies to objects inside arrays.
    const Case cases[] = {
        {R"("…")", "5", MemberRule::Exactly, true},
        {R"("…")", R"({"a": [1]})", MemberRule::Exactly, true},
        {R"({"a": "…"})", "{}", MemberRule::AtLeast, false},
        {R"("http://127.0.0.1:…/x")", R"("http://127.0.0.1:4312/x")", MemberRule::Exactly, true},
        {R"("http://127.0.0.1:…/x")", R"("http://127.0.0.1:4312/y")", MemberRule::Exactly, false},
        {R"("http://127.0.0.1:…/x")", "4312", MemberRule::Exactly, false},
        {R"("a…b…c")", R"("abc")", MemberRule::Exactly, true},
        {R"("a…b…c")", R"("a-b-b-c")", MemberRule::Exactly, true},
        {R"("a…b…c")", R"("acb")", MemberRule::Exactly, false},
        {R"("ab…ba")", R"("aba")", MemberRule::Exactly, false},
        {R"("…")", R"("")", MemberRule::Exactly, true},
        {R"({"a": 1})", R"({"a": 1, "b": 2})", MemberRule::AtLeast, true},
        {R"({"a": 1})", R"({"a": 1, "b": 2})", MemberRule::Exactly, false},
        {R"([{"a": 1}])", R"([{"a": 1, "b": 2}])", MemberRule::Exactly, false},
        {R"({"a": {"b": "…"}})", R"({"a": {"b": null}})", MemberRule::Exactly, true},
        {R"({"a": 2.0})", R"({"a": 2.0})", MemberRule::Exactly, true},
    };
    for (const Case& c : cases) {
        // Labels each failure with its case, since one loop runs them all.
        SCOPED_TRACE(std::string(c.expected) + " against " + c.actual);
        const std::string difference = Mismatch(ParseJson(c.expected), ParseJson(c.actual), "", c.rule);
        // The difference is streamed so a wrong result shows the message Mismatch produced.
        EXPECT_EQ(difference.empty(), c.matches) << difference;
    }
}

}  // namespace
}  // namespace velttest
