// The examples of the documentation, run against the real velt-host: what
// docs/api.md and docs/host.md show is what the host answers. Also checks that
// the request reference covers every call name, each operation with an example.
#include <gtest/gtest.h>

#include <set>

#include "DocExamples.h"
#include "EntryPoints.h"
#include "HostFixture.h"
#include "JsonLines.h"
#include "TvTestSupport.h"

namespace velttest {
namespace {

const std::string kRepository = VELT_REPOSITORY_DIR;
const char* const kPages[] = {"api.md", "host.md"};

std::string PageText(const std::string& page)
{
    return ReadFile(kRepository + "/docs/" + page);
}

std::vector<DocExample> AllExamples()
{
    std::vector<DocExample> all;
    for (const char* page : kPages) {
        const std::vector<DocExample> examples = ReadDocExamples(page, PageText(page));
        all.insert(all.end(), examples.begin(), examples.end());
    }
    return all;
}

class DocExampleTest : public HostTest, public ::testing::WithParamInterface<DocExample> {};

// Each example starts from a freshly started host, as a reader would run it.
TEST_P(DocExampleTest, AnswersAsShown)
{
    const DocExample& example = GetParam();
    ASSERT_EQ(example.strProblem, "") << example.strWhere;
    Json::Value profile(Json::objectValue);
    if (!example.strProfile.empty()) {
        profile = ParseJson(ReadFile(kRepository + "/" + example.strProfile));
    }
    const HostRun run = Run({"--profile", RootedProfile(profile)}, example.strInput);
    EXPECT_EQ(run.nExitCode, 0) << example.strWhere << "\n" << Describe(run);
    EXPECT_EQ(ScriptMismatch(example.expected, ParseJsonLines(run.strOut), MemberRule::Exactly), "")
        << example.strWhere << "\n--- input:\n" << example.strInput << Describe(run);
}

INSTANTIATE_TEST_SUITE_P(Docs, DocExampleTest, ::testing::ValuesIn(AllExamples()),
                         [](const ::testing::TestParamInfo<DocExample>& info) { return info.param.strName; });

// Every call name has its section in the reference, and every operation
// heading of a call's section has an example under it.
TEST(RequestReference, CoversEveryCallWithExamples)
{
    const std::vector<DocHeading> headings = ReadDocHeadings(PageText("api.md"));
    std::set<std::string> sections;
    std::string section;
    for (const DocHeading& heading : headings) {
        if (heading.nLevel == 2) {
            section = heading.strText;
            sections.insert(section);
        }
        const bool bCallSection = FindEntryPoint(section) != nullptr;
        if (bCallSection && heading.nLevel == 3) {
            EXPECT_GT(heading.nExamples, 0) << section << ": " << heading.strText << " has no example";
        }
    }
    for (const std::string& name : EntryPointNames()) {
        EXPECT_EQ(sections.count(name), 1u) << "no section for the call name " << name;
    }
}

}  // namespace
}  // namespace velttest
