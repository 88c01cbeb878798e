// The gating checks, through the entry point: installation, uninstall, sign-in,
// update and storage, age, game terms, and the pop-up sequences they start.
#include <gtest/gtest.h>

#include <VELTActionManager.h>
#include <VELTInterfaceWrapper.h>
#include <VirtualTV.h>

#include <ctime>
#include <string>
#include <vector>

#include "LaunchTest.h"

namespace velttest {
namespace {

const char kFree100MiB[] = R"({"storage": {"free_bytes": 104857600, "total_bytes": 1073741824}})";
// This value is the boundary in UpdateNeedsMoreThanTheFreeSpace: an app of exactly this size is
// refused (result 3), one byte smaller is updated (result 2), so the space must be larger than the
// app.
const int kFreeAfterReserve = 31457280;  // 100 MiB less the 70 MiB reserve

class LaunchChecksTest : public LaunchTest {
protected:
    Json::Value LaunchApp(const std::string& appId)
    {
        // Wraps the id in a "normal" launch request and hands it to Launch.
        return Launch(R"({"func": "normal", "params": {"appId": ")" + appId + R"("}})");
    }

    // Takes bare member text such as "\"login_state\": 0", wraps it as a "signin" object and
    // merges it into the profile; the text must form valid JSON once wrapped.
    void SetSignIn(const std::string& members) { Merge(ParseJson(R"({"signin": {)" + members + "}}")); }

    Json::Value Screens() { return Observe("sso_screens"); }
};

// "YYYYMMDD" of today, or of tomorrow, the given number of years ago.
std::string Birthday(int yearsAgo, bool tomorrow)
{
    // Example: from the 31st of the last month with tomorrow set, tm_mday becomes 32, mktime rolls
    // it over to the 1st of the first month of the next year, and only then are the years
    // subtracted.
    std::time_t now = std::time(nullptr);
    std::tm day;
    localtime_r(&now, &day);
    day.tm_mday += tomorrow ? 1 : 0;
    // -1 lets mktime work out daylight saving itself while it normalizes the date.
    day.tm_isdst = -1;
    std::mktime(&day);
    char text[48];
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    std::snprintf(text, sizeof(text), "%04d%02d%02d", day.tm_year + 1900 - yearsAgo, day.tm_mon + 1, day.tm_mday);
    return text;
}

TEST_F(LaunchChecksTest, InstalledRecordCarriesEveryField)
{
    const Json::Value installed = Observe("installed_apps");
    ASSERT_TRUE(installed.isMember("3201907018807"));
    // The wrapper's answer for an installed id equals the observed record for it; a missing id
    // gives -1.
    EXPECT_EQ(CVELTInterfaceWrapper().checkInstalled("3201907018807"), installed["3201907018807"]);
    EXPECT_EQ(CVELTInterfaceWrapper().checkInstalled("org.example.missing"), -1);
}

TEST_F(LaunchChecksTest, NotInstalledOpensTheStoreDetailPage)
{
    Merge(ParseJson(R"({"system_settings": {"string": {"10052": "apps-panel"}}})"));
    // The merged setting's value "apps-panel" reappears below in the store bundle under
    // __K_RELOCATE_BELOW.
    EXPECT_EQ(LaunchApp("org.example.missing"), Answer(1, "App installation is required", "org.example.missing"));
    const std::vector<Json::Value> launches = AppLaunches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0]["appid"], "com.zelmora.tv.store");
    EXPECT_EQ(launches[0]["bundle"], ParseJson(R"({"Key_List": "Sub_Menu widget_id", "Sub_Menu": "detail",
        "widget_id": "org.example.missing", "__K_RELOCATE_BELOW": "apps-panel", "__K_SPLASH_SCREEN": "LA_UI_DEFAULT"})"));
    EXPECT_EQ(PopupDetails(), std::vector<std::string>{"EXIT_POPUP"});
    // A missing app starts the store's detail page instead, so nothing is launched as a web app.
    EXPECT_TRUE(Observe("web_launches").empty());
}

TEST_F(LaunchChecksTest, TerminatedServiceAndItsPopup)
{
    // Uninstall wins over sign-in and update.
    SetSignIn(R"("login_state": 0)");
    EXPECT_EQ(LaunchApp("org.example.gone"), Answer(-2, "Need to Uninstall App.", "org.example.gone"));
    EXPECT_EQ(PopupDetails(), std::vector<std::string>{"EXIT_POPUP"});

    // Only the pop-up bridge may answer; another application's reply changes nothing.
    Json::Value forged = ParseJson(R"({"popup": "TERMINATE", "button": 1})");
    EXPECT_EQ(Send(forged), ParseJson(R"({"result": -1,
        "desc": "[QIX][qixLaunchBridge] Case is abnormal. Need to Check."})"));
    EXPECT_TRUE(Observe("web_app_actions").empty());
    EXPECT_EQ(PopupDetails(), std::vector<std::string>{"EXIT_POPUP"});

    // The first button of the TERMINATE pop-up gives result 17, shows a toast and another exit
    // pop-up, and records one uninstall action.
    EXPECT_EQ(Reply("TERMINATE", 1), Answer(17, "App Uninstall Success", "org.example.gone"));
    EXPECT_EQ(PopupDetails(), (std::vector<std::string>{"EXIT_POPUP", "TOAST_POPUP", "EXIT_POPUP"}));
    const Json::Value actions = Observe("web_app_actions");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["action"], "uninstall");
    EXPECT_EQ(actions[0]["app_id"], "org.example.gone");
    // Polls until a new launch of the same id gives result 1, the answer a missing app gets.
    ASSERT_TRUE(WaitFor([this] { return LaunchApp("org.example.gone")["result"] == 1; }));

    // The manager's application reference holds at most 127 characters of the id.
    const std::string longId(200, 'x');
    // Clears the recorded actions so the count below covers only the direct call.
    veltemu::Reset();
    CVELTActionManager().uninstallApp(longId);
    ASSERT_EQ(Observe("web_app_actions").size(), 1u);
    EXPECT_EQ(Observe("web_app_actions")[0]["app_id"], longId.substr(0, 127));

    // With the uninstall call made to fail, the launch still asks to uninstall, but the reply's
    // desc names the failing call instead of reporting success.
    Merge(ParseJson(R"({"failures": {"was_uninstall_webapp": -1}})"));
    ASSERT_EQ(LaunchApp("org.example.gone")["result"], -2);
    EXPECT_EQ(Reply("TERMINATE", 1)["desc"], "[WAS][was_uninstall_webapp] was_uninstall_webapp failed");
}

TEST_F(LaunchChecksTest, SignInPopupThenScreen)
{
    const struct {
        const char* screen;
        Json::Value expected;
    } cases[] = {
        {"signed_in", [] {
             Json::Value a = Answer(0, "application is launched successfully.", "org.example.login", 0, 1);
             a["app_id"] = "org.example.login";
             return a;
         }()},
        {"cancelled", Answer(5, "Login is required. login process is canceled by user.", "org.example.login", 0, 1)},
    };
    for (const auto& c : cases) {
        // Each case starts afresh, so bundles, screens, launches and pop-ups from the previous
        // case are not counted.
        veltemu::Reset();
        SetSignIn(std::string(R"("login_state": 0, "sign_in_screen": ")") + c.screen + "\"");
        EXPECT_EQ(LaunchApp("org.example.login"), Answer(13, "Display login popup.", "org.example.login"));
        ASSERT_EQ(BridgeBundles().size(), 1u);  // shown, not closed
        EXPECT_EQ(BridgeBundles()[0], ParseJson(R"({"callerId": "org.vireo.rerivudo", "popup_detail": "LOGIN",
            "title": "COM_TV_SID_SIGN_IN", "desc": "COM_TV_SID_NEED_SIGN_IN_ZELMORA_ACCOUNT_SIGN",
            "button1": "COM_TV_SID_SIGN_IN", "button2": "COM_SID_CANCEL"})"));

        EXPECT_EQ(Reply("LOGIN", 1), c.expected) << c.screen;
        ASSERT_EQ(Screens().size(), 1u);
        // Both outcomes first show one sign-in screen numbered 30; only "signed_in" launches the
        // app and adds app_id to the answer.
        EXPECT_EQ(Screens()[0]["screen"], 30);
        // Whether a launch is expected is read from the case's expected result, 0 meaning
        // launched.
        const bool bLaunched = c.expected["result"] == 0;
        EXPECT_EQ(Observe("web_launches").size(), bLaunched ? 1u : 0u) << c.screen;
        EXPECT_EQ(PopupDetails().back(), bLaunched ? "LOGIN" : "EXIT_POPUP") << c.screen;
    }
}

TEST_F(LaunchChecksTest, SignInScreenWithoutAnswerEndsAtTheBound)
{
    // A one-second bound keeps the unanswered screen short; reaching it gives the same answer as a
    // cancel and logs "taken as closed".
    Merge(ParseJson(R"({"settings": {"db/velt/launch/signin_wait_seconds": 1}})"));
    SetSignIn(R"("login_state": 0, "sign_in_screen": "no_answer")");
    EXPECT_EQ(LaunchApp("org.example.login")["result"], 13);
    EXPECT_EQ(Reply("LOGIN", 1),
              Answer(5, "Login is required. login process is canceled by user.", "org.example.login", 0, 1));
    EXPECT_TRUE(LogContains("taken as closed"));

    Merge(ParseJson(R"({"failures": {"sso_show": -1}})"));
    EXPECT_EQ(LaunchApp("org.example.login")["result"], 13);
    // A failing sso_show ends the reply with a desc naming that call.
    EXPECT_EQ(Reply("LOGIN", 1)["desc"], "[SSO][sso_show] sso_show error");
}

TEST_F(LaunchChecksTest, UpdatePopupThenUpdateOrLater)
{
    // Created before the launch so it collects every event the update sends.
    EventCollector events;
    EXPECT_EQ(LaunchApp("org.example.update"), Answer(14, "Display update popup.", "org.example.update"));
    EXPECT_EQ(PopupDetails(), std::vector<std::string>{"UPDATE"});

    // "Later": launched without updating.
    Json::Value later = Answer(0, "application is launched successfully.", "org.example.update", 2);
    later["app_id"] = "org.example.update";
    // Button 2 launches the app without updating and records no app action.
    EXPECT_EQ(Reply("UPDATE", 2), later);
    EXPECT_TRUE(Observe("web_app_actions").empty());

    // "Update": the sign-in check runs again, then the update; progress arrives as events.
    veltemu::Reset();
    // The storage fragment gives the update room enough to proceed.
    Merge(ParseJson(kFree100MiB));
    ASSERT_EQ(LaunchApp("org.example.update")["result"], 14);
    EXPECT_EQ(Reply("UPDATE", 1), Answer(2, "Update was succeed", "org.example.update", 1));
    EXPECT_TRUE(LogContains("Login Check Before Update"));
    ASSERT_EQ(Observe("web_app_actions").size(), 1u);
    EXPECT_EQ(Observe("web_app_actions")[0]["action"], "update");
    EXPECT_EQ(PopupDetails(), (std::vector<std::string>{"UPDATE", "EXIT_POPUP"}));
    // Waits for an event of type 12; the last collected event is then expected to be the finished
    // one, with progress 100 and result 0.
    ASSERT_TRUE(WaitFor([&events] {
        for (const Json::Value& e : events.Events()) {
            if (e["rsp"]["eventType"] == 12) {
                return true;
            }
        }
        return false;
    }));
    const Json::Value last = events.Events().back();
    EXPECT_EQ(last["id"], "LaunchHelperCallback");
    EXPECT_EQ(last["rsp"]["app_id"], "org.example.update");
    EXPECT_EQ(last["rsp"]["progress"], 100);
    EXPECT_EQ(last["rsp"]["result"], 0);
}

TEST_F(LaunchChecksTest, SignInBeforeUpdateUnlessSkipped)
{
    // With an empty profile a signed-out user gets the sign-in pop-up (13); each of the other
    // three profiles skips sign-in, so the update runs at once (2).
    const struct {
        const char* profile;
        int result;  // after "UPDATE"/1 while signed out
    } cases[] = {
        {R"({})", 13},
        {R"({"settings": {"db/comss/countrycode": "CN"}})", 2},
        {R"({"settings": {"memory/ephotel/hotelmenu/hotelfactorymode": true}})", 2},
        {R"({"system_info": {"custom_bool": {"com.zelmora/fetureconf/product.b2b_option_support": true}}})", 2},
    };
    for (const auto& c : cases) {
        veltemu::Reset();
        Merge(ParseJson(c.profile));
        SetSignIn(R"("login_state": 0)");
        ASSERT_EQ(LaunchApp("org.example.update")["result"], 14) << c.profile;
        EXPECT_EQ(Reply("UPDATE", 1)["result"], c.result) << c.profile;
        if (c.result == 13) {
            // The sign-in pop-up answered, the screen signs in, then the update.
            EXPECT_EQ(Reply("LOGIN", 1), Answer(2, "Update was succeed", "org.example.update", 1, 1));
        }
    }
}

TEST_F(LaunchChecksTest, UpdateNeedsMoreThanTheFreeSpace)
{
    const struct {
        int appSize;
        int result;
    } cases[] = {
        {kFreeAfterReserve, 3},
        {kFreeAfterReserve - 1, 2},
    };
    for (const auto& c : cases) {
        veltemu::Reset();
        Merge(ParseJson(kFree100MiB));
        // Only app_size changes between cases; the free space stays the same.
        Merge(ParseJson(R"({"web_apps": {"installed": {"org.example.update": {"app_size": )" +
                        std::to_string(c.appSize) + "}}}}"));
        ASSERT_EQ(LaunchApp("org.example.update")["result"], 14);
        // Refusal opens the store's "insufficient" page and records no update; success records one
        // action and launches nothing.
        EXPECT_EQ(Reply("UPDATE", 1)["result"], c.result) << c.appSize;
        const std::vector<Json::Value> launches = AppLaunches();
        if (c.result == 3) {
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(launches[0]["bundle"]["Sub_Menu"], "insufficient");
            EXPECT_TRUE(Observe("web_app_actions").empty());
        } else {
            EXPECT_TRUE(launches.empty());
            EXPECT_EQ(Observe("web_app_actions").size(), 1u);
        }
    }
}

TEST_F(LaunchChecksTest, AgeCertification)
{
    // A birthday whose anniversary is tomorrow is still one year short; with DE as country the
    // same birthday passes, and a missing or malformed birthday asks for certification instead of
    // authentication.
    const struct {
        const char* app;
        const char* country;
        Json::Value birthday;  // null: the user is not certified
        int result;
        const char* popup;  // nullptr: none shown
    } cases[] = {
        {"org.example.adult", "KR", Birthday(20, false), 0, nullptr},          // 20 today
        {"org.example.adult", "KR", Birthday(20, true), -1000, "AUTHENTICATE"},  // 19 until tomorrow
        {"org.example.adult", "DE", Birthday(20, true), 0, nullptr},
        {"org.example.adult", "KR", Json::Value(), -1000, "CERTIFICATE"},
        {"org.example.adult", "KR", "2008061", -1000, "CERTIFICATE"},  // not eight digits
        {"org.example.adult", "KR", "2008O615", -1000, "CERTIFICATE"},
        {"org.example.teen", "KR", Json::Value(), 0, nullptr},  // age limit 17 needs no certification
    };
    for (const auto& c : cases) {
        veltemu::Reset();
        Json::Value profile;
        profile["system_settings"]["string"]["10036"] = c.country;
        // A null birthday is written as a null member of the merged profile.
        profile["signin"]["identity"]["birthday"] = c.birthday;
        Merge(profile);
        const std::string label = std::string(c.app) + " " + c.country + " " + c.birthday.toStyledString();
        EXPECT_EQ(LaunchApp(c.app)["result"], c.result) << label;
        const std::vector<std::string> details = PopupDetails();
        if (c.popup != nullptr) {
            // The closing rule also closes a certification pop-up just shown.
            EXPECT_EQ(details, (std::vector<std::string>{c.popup, "EXIT_POPUP"})) << label;
        } else {
            EXPECT_TRUE(details.empty()) << label;
        }
    }
}

TEST_F(LaunchChecksTest, GameTerms)
{
    // The game app shows terms screen 8, and a cancel there gives result 10; the casual app shows
    // no screen even when the screen would cancel.
    const struct {
        const char* app;
        const char* screen;
        int result;
        size_t screens;
    } cases[] = {
        {"org.example.game", "agreed", 0, 1},
        {"org.example.game", "cancelled", 10, 1},
        {"org.example.casual", "cancelled", 0, 0},
    };
    for (const auto& c : cases) {
        veltemu::Reset();
        SetSignIn(std::string(R"("terms_screen": ")") + c.screen + "\"");
        EXPECT_EQ(LaunchApp(c.app)["result"], c.result) << c.app << " " << c.screen;
        ASSERT_EQ(Screens().size(), c.screens);
        if (c.screens > 0) {
            EXPECT_EQ(Screens()[0]["screen"], 8);
        }
        // There is no Reset between the two launches, so the screen count stays 1 only if the
        // second launch shows none.
        if (c.result == 0 && c.screens > 0) {
            // Agreed terms need no screen the next time.
            EXPECT_EQ(LaunchApp(c.app)["result"], 0);
            EXPECT_EQ(Screens().size(), 1u);
        }
    }
}

}  // namespace
}  // namespace velttest
