// The launch entry point: request forms, parameter errors, pop-up replies and
// the pop-up closing rule.
#include <gtest/gtest.h>

#include <VELTLaunchHelper.h>
#include <VirtualTV.h>

#include <thread>
#include <vector>

#include "LaunchTest.h"

namespace velttest {
namespace {

using LaunchRequestTest = LaunchTest;

TEST_F(LaunchRequestTest, ParameterErrorsAnswerBeforeAnyCheck)
{
    // Every case is answered with result -1 and a desc only, with no appId or usage record. A
    // non-string appId, or params given as an array, gets the same message as a missing appId. A
    // deep link needs exactly one of payload and contentId, and app id 3201910019365 also needs
    // amazonType.
    const struct {
        const char* request;
        const char* desc;
    } cases[] = {
        {R"({"func": "normal", "params": {}})", "[param error] please check parameters. appID must needed."},
        {R"({"func": "normal", "params": {"appId": 5}})", "[param error] please check parameters. appID must needed."},
        {R"({"func": "normal", "params": ["org.example.plain"]})",
         "[param error] please check parameters. appID must needed."},
        {R"({"func": "deeplink", "params": {"appId": "org.example.plain", "contentId": "1", "payload": "p"}})",
         "[param error][deeplink] please check parameters. please enter only one of the [payload,contentId]."},
        {R"({"func": "deeplink", "params": {"appId": "org.example.plain"}})",
         "[param error][deeplink] please check parameters. contentsId or payload must needed for deeplink launch."},
        {R"({"func": "deeplink", "params": {"appId": "3201910019365", "contentId": "B01"}})",
         "[param error][deeplink] amazon must needed amazonType parameter.( amazonType : umd_movie, umd_show)"},
    };
    for (const auto& c : cases) {
        Json::Value expected(Json::objectValue);
        expected["result"] = -1;
        expected["desc"] = c.desc;
        EXPECT_EQ(Launch(c.request), expected) << c.request;
    }
    // Launches include the pop-up bridge, so an empty list also means no pop-up was shown.
    EXPECT_TRUE(Observe("launches").empty());
    EXPECT_TRUE(Observe("web_launches").empty());
}

TEST_F(LaunchRequestTest, RequestFormsAndDefaults)
{
    // Old format: "params" that is not an object means the request holds the arguments.
    action act;
    // callerId 7 is not a string, so the web launch below records the default caller
    // org.vireo.rerivudo.
    act.jsonRequest = ParseJson(R"({"launchType": "normal", "params": "x", "appId": "org.example.plain",
                                    "callerId": 7})");
    EXPECT_EQ(CVELTLaunchHelper::GetInstance()->CallAPI(act)["result"], 0);
    // CallAPI takes the action by reference and writes "id" into its request.
    EXPECT_EQ(act.jsonRequest["id"], "LaunchHelperCallback");  // the host's copy is marked
    EXPECT_TRUE(LogContains("requestJson is OLD version!!!"));

    // "func" wins over "launchType"; an empty "func" falls back to it.
    EXPECT_EQ(Launch(R"({"func": "force", "launchType": "bogus", "params": {"appId": "org.example.plain",
                         "callerId": "org.example.caller"}})")["desc"],
              "application is launched successfully.");
    EXPECT_EQ(Launch(R"({"func": "", "launchType": "native", "params": {"appId": "org.example.native"}})"),
              Answer(0, "[Native] application is launched successfully.", "org.example.native"));

    // There are two web launches: first the old-format normal launch, recorded with a callback,
    // then the forced one, which keeps its given caller id.
    const Json::Value web = Observe("web_launches");
    ASSERT_EQ(web.size(), 2u);
    EXPECT_EQ(web[0]["function"], "was_launch_webapp");
    EXPECT_EQ(web[0]["caller_id"], "org.vireo.rerivudo");
    EXPECT_EQ(web[0]["callback"], true);
    EXPECT_EQ(web[1]["function"], "was_force_launch_webapp");
    EXPECT_EQ(web[1]["caller_id"], "org.example.caller");
    // The native launch is the only launch outside the bridge, and it adds no web launch record.
    ASSERT_EQ(AppLaunches().size(), 1u);
    EXPECT_EQ(AppLaunches()[0]["appid"], "org.example.native");
}

TEST_F(LaunchRequestTest, UnknownLaunchTypeRunsTheChecksThenFails)
{
    // Launch types are matched case-sensitively: "Deeplink" passes the parameter checks, then
    // fails as a misspelling, with app_id added and EXIT_POPUP sent.
    Json::Value expected = Answer(-1, "[param error][deeplink] please check parameter. deeplink spelling is wrong.",
                                  "org.example.plain");
    expected["app_id"] = "org.example.plain";
    EXPECT_EQ(Launch(R"({"func": "Deeplink", "params": {"appId": "org.example.plain", "payload": "p"}})"), expected);
    EXPECT_TRUE(Observe("web_launches").empty());
    EXPECT_EQ(PopupDetails(), std::vector<std::string>{"EXIT_POPUP"});
}

TEST_F(LaunchRequestTest, ExceptionsAreAnswered)
{
    // Each request is answered with the generic exception reply and one error log line, and
    // nothing is launched.
    const char* requests[] = {
        // A bundle value that is an object cannot become a bundle string.
        R"({"func": "native", "params": {"appId": "org.example.native", "bundle": {"a": {"b": "c"}}}})",
        R"(["not", "an", "object"])",
    };
    for (const char* request : requests) {
        Json::Value expected(Json::objectValue);
        expected["result"] = -1;
        expected["desc"] = "[excption error] please try again.";
        EXPECT_EQ(Launch(request), expected) << request;
    }
    EXPECT_EQ(LogCount("LaunchHelper CallAPI has error !!!"), 2);
    EXPECT_TRUE(AppLaunches().empty());
}

TEST_F(LaunchRequestTest, PopupRepliesThatEndTheLaunch)
{
    // Each case replies to the pop-up opened by launching org.example.login, whose profile sets
    // is_need_login. A named pop-up with its expected button maps to a fixed result code, and only
    // the cancelled login records login usage 2. A missing button, an unlisted button or a
    // lowercase pop-up name gives -1 and the abnormal-case message.
    const struct {
        const char* popup;
        int button;  // -1: absent
        int result;
        const char* desc;
        int login;
    } cases[] = {
        {"LOGIN", 2, 4, "User Clicked Cancel Button on Login Popup", 2},
        {"CERTIFICATE", 1, 8, "User Clicked Ok Button on Certification Popup", 0},
        {"AUTHENTICATE", 3, 9, "User Clicked Ok Button on Authenticate Popup", 0},
        {"GAMEPAD", 2, 6, "User Clicked Cancel Button on Gamepad Popup", 0},
        {"TERMINATE", 2, 16, "User Clicked Cancel Button on Terminate Popup", 0},
        {"TIMEOUT", -1, 11, "Popup time has expired.", 0},
        {"RETURN", 1, 12, "Popup was terminated by the user", 0},
        {"LOGIN", -1, -1, "[QIX][qixLaunchBridge] Case is abnormal. Need to Check.", 0},
        {"UPDATE", 3, -1, "[QIX][qixLaunchBridge] Case is abnormal. Need to Check.", 0},
        {"TERMINATE", 0, -1, "[QIX][qixLaunchBridge] Case is abnormal. Need to Check.", 0},
        {"login", 1, -1, "[QIX][qixLaunchBridge] Case is abnormal. Need to Check.", 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Launch(R"({"func": "normal", "params": {"appId": "org.example.login"}})")["result"], 0);
        // Reset drops the records of the launch above, so the checks below see only what the reply
        // caused.
        veltemu::Reset();
        EXPECT_EQ(Reply(c.popup, c.button), Answer(c.result, c.desc, "org.example.login", 0, c.login))
            << c.popup << "/" << c.button;
        // Every reply ends the launch by sending EXIT_POPUP to the bridge, and nothing else is
        // launched.
        EXPECT_EQ(PopupDetails(), std::vector<std::string>{"EXIT_POPUP"}) << c.popup << "/" << c.button;
        EXPECT_TRUE(AppLaunches().empty());
        EXPECT_TRUE(Observe("web_launches").empty());
    }
}

TEST_F(LaunchRequestTest, InstanceIsCreatedOnceUnderConcurrency)
{
    // Eight threads call GetInstance at once. Each writes only its own slot, and all are joined
    // before any slot is read, so the vector needs no lock.
    std::vector<CVELTLaunchHelper*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = CVELTLaunchHelper::GetInstance(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (CVELTLaunchHelper* p : seen) {
        EXPECT_EQ(p, seen[0]);
    }
    // Equal pointers alone would also pass if every call returned null.
    EXPECT_NE(seen[0], nullptr);
}

}  // namespace
}  // namespace velttest
