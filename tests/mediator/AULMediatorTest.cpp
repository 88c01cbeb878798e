/*
 * Checks the AUL mediator's JSON request handling against a virtual launcher preloaded with three
 * running processes, two of which share the package org.example.pkg. Call wraps request text in an
 * action and passes it to the mediator singleton, and answers are compared as JSON. Effects are
 * read back from the launcher's recorded launches and running list, from the log, and from a
 * screensaver reset counter that Resets reads.
 */
#include <gtest/gtest.h>

#include <VELTAULMediator.h>
#include <VirtualTV.h>

#include "TvTestSupport.h"

namespace {

class AULMediatorTest : public velttest::TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        // Pids 11 and 12 share pkg_name org.example.pkg, which the terminate test relies on. The
        // foreground answer is org.example.player.
        LoadProfile(velttest::ParseJson(R"({"launcher": {"next_pid": 3000, "running": [
            {"appid": "org.example.home", "pkg_name": "org.example.home", "pid": 10, "status": 4},
            {"appid": "org.example.player", "pkg_name": "org.example.pkg", "pid": 11, "status": 2},
            {"appid": "org.example.player2", "pkg_name": "org.example.pkg", "pid": 12, "status": 3}]}})"));
    }

    Json::Value Call(const std::string& text)
    {
        action act;
        act.jsonRequest = velttest::ParseJson(text);
        return CVELTAULMediator::GetInstance()->CallAulAPI(act);
    }

    int Resets() { return Observe("screensaver")["resets"].asInt(); }
};

TEST_F(AULMediatorTest, LaunchBuildsTheArgumentBundle)
{
    // Only string values and arrays of strings reach the bundle. An empty array drops the keys
    // after it, and mixed, numeric, object and null values are left out. When nothing is left, the
    // app is launched with no bundle.
    const struct {
        const char* param;
        const char* bundle;  // as the launcher recorded it; null: launched without one
    } cases[] = {
        {R"({"a": "1", "list": ["x", "y"]})", R"({"a": "1", "list": ["x", "y"]})"},
        {R"({"a": "1", "b": [], "c": "3"})", R"({"a": "1"})"},  // an empty array ends the walk
        {R"({"a": "1", "mixed": ["x", 2], "nums": [1, 2], "n": 5, "o": {}, "z": null})", R"({"a": "1"})"},
        {R"({})", "null"},
        {R"({"nums": [1]})", "null"},
        {R"(null)", "null"},
    };
    for (const auto& c : cases) {
        veltemu::Reset();  // forgets the launches, keeps the log
        const std::string request =
            std::string(R"({"func": "launchApp", "params": {"appid": "org.example.app", "param": )") + c.param + "}}";
        EXPECT_EQ(Call(request), velttest::ParseJson(R"({"rsp": true})")) << c.param;
        const Json::Value launches = Observe("launches");
        ASSERT_EQ(launches.size(), 1u) << c.param;
        EXPECT_EQ(launches[0]["appid"], "org.example.app");
        EXPECT_EQ(launches[0]["bundle"], velttest::ParseJson(c.bundle)) << c.param;
        // A launch with no bundle is also logged as a failure to create one.
        if (launches[0]["bundle"].isNull()) {
            EXPECT_TRUE(LogContains("fatal error, failed to create bundle")) << c.param;
        }
    }
    // Each rejected key is logged by name, with the reason.
    EXPECT_TRUE(LogContains("array type mismatch key [mixed]"));
    EXPECT_TRUE(LogContains("unsupported value type byte array for key [nums]"));
}

TEST_F(AULMediatorTest, LaunchFailureAnswersFalse)
{
    // A negative launcher result answers rsp false rather than an error object.
    Merge(velttest::ParseJson(R"({"failures": {"aul_launch_app": -3}})"));
    EXPECT_EQ(Call(R"({"func": "launchAppEx", "params": {"appid": "org.example.app", "param": {"k": "v"}}})"),
              velttest::ParseJson(R"({"rsp": false})"));
}

TEST_F(AULMediatorTest, TerminateEndsEveryMatchingProcess)
{
    // Terminating by the package name ends both pid 11 and pid 12, leaving only the home process,
    // pid 10.
    EXPECT_EQ(Call(R"({"func": "terminateApp", "params": {"appid": "org.example.pkg"}})"),
              velttest::ParseJson(R"({"rsp": true})"));
    Json::Value pids(Json::arrayValue);
    for (const Json::Value& app : Observe("running")) {
        pids.append(app["pid"]);
    }
    EXPECT_EQ(pids, velttest::ParseJson("[10]"));
    // Nothing running by that name still answers true.
    EXPECT_EQ(Call(R"({"func": "terminateApp", "params": {"appid": "org.example.none"}})")["rsp"], true);
    // When the running-app query fails, terminate answers false.
    Merge(velttest::ParseJson(R"({"failures": {"aul_app_get_running_app_info": -1}})"));
    EXPECT_EQ(Call(R"({"func": "terminateApp", "params": {"appid": "org.example.home"}})")["rsp"], false);
}

TEST_F(AULMediatorTest, ForegroundApplication)
{
    const int nBefore = Resets();
    EXPECT_EQ(Call(R"({"func": "getForegroundAppID"})"),
              velttest::ParseJson(R"({"req": "getForegroundAppID", "rsp": "org.example.player"})"));
    EXPECT_EQ(Resets(), nBefore + 1);  // also without params
    // With no running processes, rsp holds an error object with code 26 instead of an app id.
    LoadProfile(velttest::ParseJson(R"({"launcher": {"running": []}})"));
    EXPECT_EQ(Call(R"({"func": "getForegroundAppID", "params": {"appid": "x"}})")["rsp"],
              velttest::ParseJson(
                  R"({"code": 26, "data": "NULL", "errorName": "InvalidValuesError", "errorMessage": "AppID is null"})"));
}

// A missing func gives "func error" with no req. Missing or non-object params, or a missing appid,
// give "param error" with the func echoed in req. An unknown func gives rsp false.
TEST_F(AULMediatorTest, MalformedAndUnknownRequests)
{
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"({})", R"({"rsp": "func error"})"},
        {R"({"func": "launchApp"})", R"({"req": "launchApp", "rsp": "param error"})"},
        {R"({"func": "launchApp", "params": {"param": {}}})", R"({"req": "launchApp", "rsp": "param error"})"},
        {R"({"func": "terminateApp", "params": ["x"]})", R"({"req": "terminateApp", "rsp": "param error"})"},
        {R"({"func": "somethingElse", "params": {"appid": "x"}})", R"({"rsp": false})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.request), velttest::ParseJson(c.answer)) << c.request;
    }
    // An unknown func still resets the screensaver counter once.
    const int nBefore = Resets();
    Call(R"({"func": "somethingElse", "params": {"appid": "x"}})");
    EXPECT_EQ(Resets(), nBefore + 1);
}

}  // namespace
