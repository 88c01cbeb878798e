// Launches from many threads at once: each answer names the application it
// was asked for, and a launch waiting on the sign-in screen does not hold
// other applications' launches. Run under the thread sanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "JsonLines.h"
#include "LaunchTest.h"

namespace velttest {
namespace {

// The loops below pick entries with "% 5", so this array must keep exactly five entries.
const char* const kApps[] = {"org.example.plain", "org.example.search", "org.example.teen", "org.example.casual",
                             "111299001912"};

std::string LaunchRequest(const std::string& appId)
{
    // appId is pasted between quotes without escaping, so it must not contain a quote or backslash
    // or the request stops being valid JSON.
    return R"({"func": "normal", "params": {"appId": ")" + appId + R"("}})";
}

class LaunchConcurrencyTest : public LaunchTest {};

TEST_F(LaunchConcurrencyTest, EachAnswerNamesItsOwnApplication)
{
    const int kThreads = 8;
    const int kPerThread = 5;
    // Each thread writes only its own answers[t]. The outer vector is sized before any thread
    // starts, so it never reallocates and needs no lock.
    std::vector<std::vector<Json::Value>> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &answers] {
            for (int i = 0; i < kPerThread; ++i) {
                // Staggering by t keeps all five applications in flight at once. For example,
                // thread 3 at i = 4 asks for kApps[7 % 5] = kApps[2], "org.example.teen".
                answers[t].push_back(Launch(LaunchRequest(kApps[(t + i) % 5])));
            }
        });
    }
    // Answers are read only after every join, which orders each thread's writes before the checks
    // below.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            const std::string asked = kApps[(t + i) % 5];
            EXPECT_EQ(answers[t][i]["result"], 0) << asked;
            // Both spellings of the id are checked, since an answer could carry one right and the
            // other from another launch.
            EXPECT_EQ(answers[t][i]["appId"], asked);
            EXPECT_EQ(answers[t][i]["app_id"], asked);
        }
    }
}

TEST_F(LaunchConcurrencyTest, SignInScreenDoesNotHoldOtherLaunches)
{
    // The sign-in screen stays up long enough for the other launches to be seen going on meanwhile.
    Merge(ParseJson(R"({"signin": {"login_state": 0, "delay_ms": 4000, "sign_in_screen": "signed_in"}})"));
    // Result 13 is what this launch answers while the sign-in pop-up is pending. The reply on the
    // other thread relies on that pending launch.
    ASSERT_EQ(Launch(LaunchRequest("org.example.login"))["result"], 13);
    // The flag is atomic because the signIn thread writes it while the main thread reads it at the
    // check after the launches.
    std::atomic<bool> bSignInDone{false};
    Json::Value signInAnswer;
    std::thread signIn([&] {
        // With delay_ms 4000 this reply is expected to take about four seconds, which leaves room
        // for the launches below.
        signInAnswer = Reply("LOGIN", 1);
        bSignInDone = true;
    });
    // Waiting until the screen is recorded makes the launches below surely overlap it. Without the
    // wait they could finish before the reply starts, and the flag check would prove nothing.
    ASSERT_TRUE(WaitFor([this] { return Observe("sso_screens").size() == 1; }));
    for (const char* appId : kApps) {
        EXPECT_EQ(Launch(LaunchRequest(appId))["appId"], appId);
    }
    // If the launches had been held behind the sign-in screen, they would end after it and the
    // flag would already be true.
    EXPECT_FALSE(bSignInDone.load()) << "the other launches waited for the sign-in screen";
    signIn.join();
    // The launch that waited goes on with its own stored launch.
    EXPECT_EQ(signInAnswer["result"], 0);
    EXPECT_EQ(signInAnswer["appId"], "org.example.login");
    EXPECT_EQ(signInAnswer["app_id"], "org.example.login");
}

// The same through velt-host with a worker pool, as applications reach it.
TEST(LaunchConcurrencyHostTest, WorkersAnswerEachLaunchForItsApplication)
{
    // mkdtemp rewrites the trailing XXXXXX in place, which works because string::data() is
    // writable since C++17.
    std::string folder = (std::filesystem::temp_directory_path() / "velt-security-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    Json::Value profile = ParseJson(R"({"signin": {"delay_ms": 10}, "web_apps": {"delay_ms": 10, "installed": {
        "org.example.plain": {}, "org.example.search": {}, "org.example.teen": {}, "org.example.casual": {}}}})");
    profile["paths"]["root"] = folder + "/root";
    WriteFile(folder + "/profile.json", profile.toStyledString());
    // Empty indentation writes each request on one line, and the input is built as one JSON object
    // per line.
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        Json::Value line;
        line["call"] = "launch";
        line["caller"] = "org.example.caller";
        line["request"] = ParseJson(LaunchRequest(kApps[i % 5]));
        line["tag"] = kApps[i % 5];
        lines += Json::writeString(compact, line) + "\n";
    }
    const HostRun run = RunHost(folder, {"--profile", folder + "/profile.json", "--log", folder + "/tv.log",
                                         "--workers", "4:8"},
                                lines);
    // stderr is cut to 4000 characters to keep a failure message bounded.
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.substr(0, 4000);
    int nAnswers = 0;
    for (const Json::Value& out : ParseJsonLines(run.strOut)) {
        // Output lines without an answer are skipped and not counted.
        if (!out.isMember("answer")) {
            continue;
        }
        ++nAnswers;
        EXPECT_EQ(out["answer"]["appId"], out["tag"]);
        EXPECT_EQ(out["answer"]["result"], 0) << out["tag"];
    }
    // Exactly 40 answers are expected: one per input line, with none lost and none doubled.
    EXPECT_EQ(nAnswers, 40);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the test.
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace velttest
