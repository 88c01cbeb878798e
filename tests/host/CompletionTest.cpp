// What Tab offers at the host's prompt, and the func names it offers: each
// name in the host's table is one the library compares "func" with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Completion.h"
#include "EntryPoints.h"

namespace {

TEST(CompletionTest, OffersTheNamesThatFitWhereTheCursorStands)
{
    struct Case {
        const char* line;  // the cursor stands at the end
        const char* typed;
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        {R"({"call": "tu)", "tu", {"tune", "tunehelper", "tunehelper2"}},
        {R"({"call": "device", "request": {"func": "getModelS)", "getModelS", {"getModelSeries"}},
        {R"({"request": {"func": "setZ)", "setZ", {"setZaplineChannel"}},  // no call yet: every call's
        {R"({"call": "launch", "request": {"launchType": "d)", "d", {"deeplink"}},
        {R"({"host": "sub)", "sub", {"subscribe", "subscribeLanguage"}},
        {R"({"platform": "o)", "o", {"observe"}},
        {R"({"wait": ")", "", {"event", "ms"}},
        {R"({"platform": "observe", "what": "power_)", "power_", {"power_states"}},
        {R"({"pl)", "pl", {"platform"}},
        {R"({"call": "vconf", "re)", "re", {"request"}},
        {R"({"call": "vconf", "request": {"p)", "p", {"params"}},
        {R"({"call": "vconf", "request": {"func": "x\"y", "params": {"key": "db/)", "db/", {}},
        {R"({"call": "device")", "", {}},  // not inside a string
        {R"({"call": "nosuch", "request": {"func": "get)", "get", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = c.line;
        const Completion found = CompleteAt(line, line.size());
        EXPECT_EQ(found.candidates, c.candidates);
        if (!c.candidates.empty()) {
            EXPECT_EQ(found.strTyped, c.typed);
        }
    }
    // The cursor may stand inside the line: only what precedes it counts.
    const std::string inside = R"({"call": "dev", "request": {}})";
    EXPECT_EQ(CompleteAt(inside, inside.find("dev") + 3).candidates, std::vector<std::string>{"device"});
    EXPECT_EQ(CommonPrefix({"getModel", "getModelInfo", "getModelSeries"}), "getModel");
}

// A mistyped or renamed func in the table would be completed for ever: every
// name must stand in the library's sources as a quoted name.
TEST(CompletionTest, EveryFuncNameIsOneTheLibraryKnows)
{
    std::string sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELT_LIBRARY_SOURCES)) {
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h") {
            std::ifstream file(entry.path());
            std::ostringstream text;
            text << file.rdbuf();
            sources += text.str();
        }
    }
    ASSERT_FALSE(sources.empty());
    for (const std::string& call : EntryPointNames()) {
        const std::vector<std::string> funcs = FuncNames(call);
        EXPECT_FALSE(funcs.empty()) << call;
        for (const std::string& func : funcs) {
            EXPECT_NE(sources.find("\"" + func + "\""), std::string::npos) << call << ": " << func;
        }
    }
}

}  // namespace
