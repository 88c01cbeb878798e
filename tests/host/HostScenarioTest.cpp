// The real velt-host, fed scripts: scenarios/NAME.jsonl against
// NAME.expected.jsonl, the start-up refusals, the end of input, and the tour.
#include <gtest/gtest.h>

#include <sstream>

#include "HostFixture.h"
#include "JsonLines.h"
#include "TvTestSupport.h"

namespace velttest {
namespace {

// The folder of the scenario scripts, their expected output and the test profile.
const std::string kScenarios = VELT_HOST_SCENARIOS;

// Each test runs the host with the small test profile of scenarios/.
class ScenarioTest : public HostTest {
protected:
    // Each call rereads profile.json and writes it anew with its root moved into this test's
    // folder.
    std::string TestProfile() { return RootedProfile(ParseJson(ReadFile(kScenarios + "/profile.json"))); }

    HostRun RunWithTestProfile(const std::string& input) { return Run({"--profile", TestProfile()}, input); }
};

void ExpectLines(const std::vector<Json::Value>& expected, const HostRun& run)
{
    EXPECT_EQ(ScriptMismatch(expected, ParseJsonLines(run.strOut)), "") << Describe(run);
}

// A script line "@repeat N TEXT" stands for TEXT repeated N times, so that an
// over-long or deeply nested line needs no huge file.
std::string ExpandScript(const std::string& script)
{
    // For example, "@repeat 3 ab" becomes "ababab". TEXT is a single word, so it cannot hold
    // spaces. Every line ends in "\n", including a last line that had none.
    std::istringstream lines(script);
    std::string line;
    std::string expanded;
    const std::string marker = "@repeat ";
    while (std::getline(lines, line)) {
        if (line.compare(0, marker.size(), marker) == 0) {
            std::istringstream repeat(line.substr(marker.size()));
            size_t times = 0;
            std::string text;
            // If N does not parse, times stays 0 and the line becomes empty.
            repeat >> times >> text;
            line.clear();
            for (size_t i = 0; i < times; ++i) {
                line += text;
            }
        }
        expanded += line + "\n";
    }
    return expanded;
}

class HostScenario : public ScenarioTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostScenario, AnswersAsExpected)
{
    const std::string name = GetParam();
    // NAME.jsonl is fed to the host, and its output must match NAME.expected.jsonl.
    const HostRun run = RunWithTestProfile(ExpandScript(ReadFile(kScenarios + "/" + name + ".jsonl")));
    EXPECT_EQ(run.nExitCode, 0) << Describe(run);
    ExpectLines(ParseJsonLines(ReadFile(kScenarios + "/" + name + ".expected.jsonl")), run);
}

// Each scenario name is both the file stem and the test name.
INSTANTIATE_TEST_SUITE_P(Scripts, HostScenario,
                         ::testing::Values("device", "settings", "subscription", "unsubscribe", "observe_reset",
                                           "garbage", "launch", "util", "tv"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(ScenarioTest, EndOfInputEndsTheHostCleanly)
{
    struct Case {
        const char* input;
        const char* expected;  // JSON lines
    };
    // The cases are an empty input, lines holding only whitespace that answer nothing, a last line
    // without a newline that is still answered, and a CRLF ending.
    const Case cases[] = {
        {"", ""},
        {"\n  \n\t\r\n", ""},
        {"{\"say\": \"no line end\"}", "{\"say\": \"no line end\"}"},
        {"{\"say\": \"crlf\"}\r\n", "{\"say\": \"crlf\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("input: ") + c.input);
        const HostRun run = RunWithTestProfile(c.input);
        EXPECT_EQ(run.nExitCode, 0) << Describe(run);
        ExpectLines(ParseJsonLines(c.expected), run);
    }
}

TEST_F(ScenarioTest, RefusesToStartOnAnInvalidProfile)
{
    struct Case {
        const char* profile;
        const char* named;  // what standard error must mention
    };
    // The cases are an unknown member, a wrong type, an unknown call under failures and truncated
    // JSON. Each must be named on standard error, with nothing on standard output.
    const Case cases[] = {
        {R"({"no_such_member": 1})", "no_such_member"},
        {R"({"paths": {"root": 5}})", "paths.root"},
        {R"({"failures": {"no_such_call": -1}})", "failures.no_such_call"},
        {R"({"paths": )", "profile.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        const HostRun run = Run({"--profile", WriteProfile(c.profile)}, "{\"say\": \"never read\"}\n");
        EXPECT_NE(run.nExitCode, 0) << Describe(run);
        EXPECT_NE(run.strErr.find(c.named), std::string::npos) << Describe(run);
        EXPECT_EQ(run.strOut, "");
    }
    // A missing profile file is refused too, and the message names the file.
    const HostRun missing = Run({"--profile", m_folder + "/absent.json"}, "");
    EXPECT_NE(missing.nExitCode, 0) << Describe(missing);
    EXPECT_NE(missing.strErr.find("absent.json"), std::string::npos) << Describe(missing);
}

TEST_F(ScenarioTest, CommandLine)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* said;  // on standard output when exiting 0, else on standard error
    };
    // Usage mistakes exit 2; a file that cannot be opened or logged to exits 1; help and version
    // exit 0.
    const Case cases[] = {
        {{"--help"}, 0, "usage: velt-host"},
        {{"-h"}, 0, "Calls: \"device\", \"vconf\""},
        {{"--version"}, 0, "velt-host 2."},
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"--profile"}, 2, "--profile needs a value"},
        {{"--profile="}, 2, "--profile needs a value"},
        {{"--profile=/nonexistent-folder/p.json"}, 1, "/nonexistent-folder/p.json"},
        {{"--workers", "0"}, 2, "--workers takes N or N:MAX"},
        {{"--workers=4:2"}, 2, "--workers takes N or N:MAX"},
        {{"--log", "/nonexistent-folder/tv.log"}, 1, "cannot log to /nonexistent-folder/tv.log"},
        {{"--pretty=yes"}, 2, "--pretty takes no value"},
        {{"--log-level", "loud"}, 2, "--log-level takes one of \"auto\""},
        {{"--caller=x"}, 2, "--caller goes with --call"},
        {{"stray"}, 2, "unexpected argument stray"},
        {{"--call", "device", "getModel", "more"}, 2, "unexpected argument more"},
        {{"--call", "device", "{\"func\": "}, 2, "the request of --call is not JSON"},
        {{"--call", "device", "get model"}, 2, "a JSON object or a func name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // RunHost rather than Run, so the arguments are exactly the case's, with no --log added.
        const HostRun run = RunHost(m_folder, c.args, "");
        EXPECT_EQ(run.nExitCode, c.exitCode) << Describe(run);
        // Where the text is looked for follows the exit code: standard output for 0, otherwise
        // standard error.
        EXPECT_NE((c.exitCode == 0 ? run.strOut : run.strErr).find(c.said), std::string::npos) << Describe(run);
    }
}

// --call sends one request from the command line and ends; standard input is
// not read. An error line makes the exit code 1.
TEST_F(ScenarioTest, OneShotCallAnswersAndEnds)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* expected;  // the one output line
    };
    const Case cases[] = {
        {{"--call", "device", "getModelSeries"}, 0,
         R"({"answer": {"req": "getModelSeries", "rsp": "TEST-SERIES"}, "call": "device"})"},
        {{"--call=vdutil", R"({"func": "GetRerivudoConnectCount"})", "--caller=com.example.one"}, 0,
         R"({"answer": {"req": "GetRerivudoConnectCount", "rsp": 0}, "call": "vdutil"})"},
        {{"--call", "util"}, 0, R"({"answer": {"rsp": "func error"}, "call": "util"})"},  // no request
        {{"--call", "nosuch", "getModel"}, 1, R"({"error": "unknown call \"nosuch\"; known: \"device\", \"vconf\", \"aul\", \"util\", \"vdutil\", \"productinfo\", \"rest\", \"launch\", \"tvs\", \"tune\", \"tunehelper\", \"tunehelper2\", \"vantic\", \"zqhelper\", \"zqhelperimp\"", "line": 1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = c.args;
        // The profile goes after the call's own arguments.
        args.insert(args.end(), {"--profile", TestProfile()});
        // Had standard input been read, this line would add a second output line.
        const HostRun run = Run(args, "{\"say\": \"standard input is not read\"}\n");
        EXPECT_EQ(run.nExitCode, c.exitCode) << Describe(run);
        ExpectLines(ParseJsonLines(c.expected), run);
    }
}

// --strict: exit 1 when any line was answered with an error; 0 otherwise, and
// always 0 without it.
TEST_F(ScenarioTest, StrictExitCodeTellsOfErrorLines)
{
    const std::string clean = "{\"say\": \"fine\"}\n";
    // The middle line is not JSON and is answered with an error.
    const std::string failing = clean + "not json\n" + clean;
    EXPECT_EQ(Run({"--strict"}, clean).nExitCode, 0);
    EXPECT_EQ(Run({"--strict"}, failing).nExitCode, 1);
    // Without --strict, error lines do not change the exit code.
    EXPECT_EQ(Run({}, failing).nExitCode, 0);
}

// A member a line does not take is an error that names it, and the line does
// nothing: the mistyped set below leaves the setting as it was.
TEST_F(ScenarioTest, UnknownMembersAreNamedAndNothingRuns)
{
    // Each line kind carries one mistyped member; the first line would set the backlight to 41 if
    // it ran.
    const char* script = R"({"call": "vconf", "request": {"func": "vconf_set_int", "params": {"key": "db/menu/picture/backlight", "value": 41}}, "tga": 1}
{"call": "vconf", "request": {"func": "vconf_get_int", "params": {"key": "db/menu/picture/backlight"}}}
{"host": "subscribe", "key": "db/x", "usredata": 2}
{"platform": "observe", "what": "log", "whta": 1, "tag": "t"}
{"wait": "ms", "ms": 1, "timeout_ms": 5}
{"say": "x", "sya": 1}
)";
    const char* expected =
        R"({"error": "unknown member \"tga\"; a \"call\" line takes \"call\", \"request\", \"caller\", \"tag\"", "line": 1}
{"answer": {"req": "vconf_get_int"}, "call": "vconf"}
{"error": "unknown member \"usredata\"; a \"host\": \"subscribe\" line takes \"host\", \"key\", \"userdata\", \"tag\"", "line": 3}
{"error": "unknown member \"whta\"; a \"platform\": \"observe\" line takes \"platform\", \"what\", \"tag\"", "line": 4, "tag": "t"}
{"error": "unknown member \"timeout_ms\"; a \"wait\": \"ms\" line takes \"wait\", \"ms\", \"tag\"", "line": 5}
{"error": "unknown member \"sya\"; a \"say\" line takes \"say\", \"tag\"", "line": 6}
)";
    const HostRun run = RunWithTestProfile(script);
    EXPECT_EQ(run.nExitCode, 0) << Describe(run);
    ExpectLines(ParseJsonLines(expected), run);
    const std::vector<Json::Value> lines = ParseJsonLines(run.strOut);
    ASSERT_GE(lines.size(), 2u);
    // The read after the refused set must not see 41.
    EXPECT_NE(lines[1]["answer"]["rsp"], 41) << Describe(run);
}

// --log-level (over the profile's "log.level") picks the log lines written;
// to a file, every line by default.
TEST_F(ScenarioTest, LogLevelPicksTheLinesOfTheLogFile)
{
    struct Case {
        std::vector<std::string> args;
        const char* profileLevel;  // null: none in the profile
        bool infoWritten;
        bool errorWritten;
    };
    // --log-level wins over the profile's log.level, and with neither set every line is written.
    const Case cases[] = {
        {{}, nullptr, true, true},
        {{"--log-level", "error"}, nullptr, false, true},
        {{}, "error", false, true},
        {{"--log-level=info"}, "error", true, true},
        {{"--log-level=none"}, nullptr, false, false},
    };
    // This call logs at information and error priority.
    const std::string input = R"({"call": "device", "request": {"func": "getModel"}})" "\n";
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        Json::Value profile = ParseJson(ReadFile(kScenarios + "/profile.json"));
        profile["paths"]["root"] = m_folder + "/root";
        if (c.profileLevel != nullptr) {
            profile["log"]["level"] = c.profileLevel;
        }
        // Each round writes to a log file of its own.
        const std::string log = m_folder + "/level" + std::to_string(round++) + ".log";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--profile", WriteProfile(profile.toStyledString()), "--log", log});
        const HostRun run = RunHost(m_folder, args, input);
        EXPECT_EQ(run.nExitCode, 0) << Describe(run);
        const std::string text = ReadFile(log);
        EXPECT_EQ(text.find(" I/rerivudo(") != std::string::npos, c.infoWritten) << text;
        EXPECT_EQ(text.find(" E/rerivudo(") != std::string::npos, c.errorWritten) << text;
    }
}

// With a worker pool, calls are answered in any order, each exactly once with its tag;
// the other lines keep their order.
TEST_F(ScenarioTest, WorkerPoolAnswersEveryCallOnce)
{
    std::string input;
    const int kCalls = 200;
    for (int i = 0; i < kCalls; ++i) {
        // There are 200 tagged calls. At i = 0, 50, 100 and 150 a vconf call whose func is a
        // number is added, which makes the four func errors counted below.
        input += R"({"call": "device", "request": {"func": "getModelSeries"}, "tag": )" + std::to_string(i) + "}\n";
        if (i % 50 == 0) {
            input += R"({"call": "vconf", "request": {"func": 5}, "tag": "bad-)" + std::to_string(i) + "\"}\n";
        }
    }
    // One line that is not JSON gives the single parse error.
    input += "not json\n";
    // "2:6" is the N:MAX form of --workers.
    const HostRun run = Run({"--profile", TestProfile(), "--workers", "2:6"}, input);
    EXPECT_EQ(run.nExitCode, 0) << Describe(run);
    std::vector<int> seen(kCalls, 0);
    int funcErrors = 0;
    int parseErrors = 0;
    for (const Json::Value& line : ParseJsonLines(run.strOut)) {
        if (line.isMember("error")) {
            ++parseErrors;
        } else if (line["answer"]["rsp"] == "func error") {
            ++funcErrors;
        } else {
            // Every good answer must carry its integer tag, so each tag can be counted once.
            ASSERT_TRUE(line["tag"].isInt()) << line.toStyledString();
            EXPECT_EQ(line["answer"]["req"], "getModelSeries");
            ++seen[line["tag"].asInt()];
        }
    }
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(seen[i], 1) << "tag " << i;
    }
    EXPECT_EQ(funcErrors, 4);
    EXPECT_EQ(parseErrors, 1);
}

// The tour in examples/ is what people run first: in --pretty form it must
// tell its story without a single error or missed event.
TEST_F(ScenarioTest, TourRunsCleanlyInPrettyForm)
{
    // The tour runs on an empty profile whose only content is its root, and its --pretty output is
    // parsed back into records.
    const HostRun run = Run({"--profile", RootedProfile(Json::Value(Json::objectValue)), "--pretty"},
                            ReadFile(VELT_HOST_TOUR));
    EXPECT_EQ(run.nExitCode, 0) << Describe(run);
    const std::vector<Json::Value> records = ParsePrettyRecords(run.strOut);
    ASSERT_FALSE(records.empty()) << Describe(run);
    size_t events = 0;
    for (const Json::Value& record : records) {
        EXPECT_FALSE(record.isMember("error")) << record.toStyledString();
        if (record.isMember("waited")) {
            // Every wait in the tour must have been met.
            EXPECT_TRUE(record["ok"].asBool()) << record.toStyledString();
        }
        events += record.isMember("event") ? 1 : 0;
    }
    // The tour must have produced at least one event.
    EXPECT_GT(events, 0u) << Describe(run);
}

}  // namespace
}  // namespace velttest
