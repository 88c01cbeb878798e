// Deep-link payloads and the launches they end in, native launches, and the
// pop-up bundles.
#include <gtest/gtest.h>

#include <VELTUIManager.h>
#include <VirtualTV.h>

#include <string>
#include <vector>

#include "LaunchTest.h"

namespace velttest {
namespace {

using LaunchPayloadTest = LaunchTest;

// Puts the text in the "values" member of an object and returns jsoncpp's indented rendering, the
// form that styled payloads are compared in.
std::string Styled(const char* values)
{
    Json::Value object(Json::objectValue);
    object["values"] = values;
    return object.toStyledString();
}

TEST_F(LaunchPayloadTest, WebDeepLinks)
{
    // Each case is one deep-link request and the web launch it should end in. For app
    // 111299001912, the metadata link prefix "v=" is joined to content id abc, giving a forced
    // launch without a callback. The search app fills both %%CONTENT_ID%% slots of its format,
    // giving page=42&src=42. An app with no format gets the bare id. A given payload passes
    // through unstyled.
    const struct {
        const char* params;
        const char* function;
        std::string payload;
        bool callback;
    } cases[] = {
        // YouTube: forced launch without a callback; unset base URL, metadata value, content id.
        {R"("appId": "111299001912", "contentId": "abc")", "was_force_launch_webapp", "v=abc", false},
        {R"("appId": "org.example.search", "contentId": "42")", "was_launch_webapp_for_deeplink",
         Styled("page=42&src=42"), true},
        {R"("appId": "org.example.plain", "contentId": "42")", "was_launch_webapp_for_deeplink", Styled("42"), true},
        {R"("appId": "org.example.plain", "payload": "ready")", "was_launch_webapp_for_deeplink", "ready", true},
    };
    for (const auto& c : cases) {
        veltemu::Reset();
        // Merged after every Reset so that each case runs with the same base-URL setting.
        Merge(ParseJson(R"({"settings": {"rtc/memory/WebApp/9Ur5IzDKqV.VireoYouTube_URL": "file:///index.html"}})"));
        const Json::Value answer = Launch(std::string(R"({"func": "deeplink", "params": {)") + c.params + "}}");
        EXPECT_EQ(answer["result"], 0) << c.params;
        const Json::Value launches = Observe("web_launches");
        // ASSERT ends the test before launches[0] is read if no launch, or more than one, was
        // recorded.
        ASSERT_EQ(launches.size(), 1u) << c.params;
        EXPECT_EQ(launches[0]["function"], c.function) << c.params;
        EXPECT_EQ(launches[0]["payload"], c.payload) << c.params;
        EXPECT_EQ(launches[0]["callback"], c.callback) << c.params;
    }
    // YouTube without its metadata: an empty payload even with a content id.
    veltemu::Reset();
    // A metadata lookup that returns -1 does not fail the request: the answer's result stays 0.
    Merge(ParseJson(R"({"failures": {"was_get_metadata_key": -1},
                        "settings": {"rtc/memory/WebApp/9Ur5IzDKqV.VireoYouTube_URL": "https://yt.example/"}})"));
    EXPECT_EQ(Launch(R"({"func": "deeplink", "params": {"appId": "111299001912", "contentId": "abc"}})")["result"], 0);
    EXPECT_EQ(Observe("web_launches")[0]["payload"], "");
}

TEST_F(LaunchPayloadTest, NativeDeepLinks)
{
    // Each case pairs a native deep-link request with the application the launcher should receive
    // and its bundle. A request without callerId carries org.vireo.rerivudo as callerid, and a
    // given callerId is passed through under that key.
    const struct {
        const char* params;
        const char* appid;
        const char* bundle;
    } cases[] = {
        {R"("appId": "3201910019365", "contentId": "B01", "amazonType": "umd_show")", "org.vireo.ignition",
         R"({"--root": "app", "--app-js": "amazon", "callerid": "org.vireo.rerivudo", "PAYLOAD": "SHOW"})"},
        {R"("appId": "3201910019365", "contentId": "B01", "amazonType": "umd_tv", "callerId": "org.example.c")",
         "org.vireo.ignition",
         R"({"--root": "app", "--app-js": "amazon", "callerid": "org.example.c", "PAYLOAD": "WRONG"})"},
        {R"("appId": "3201907018807", "contentId": "80100172")", "org.vireo.netflix-app",
         R"({"--root": "app", "--app-js": "netflix", "callerid": "org.vireo.rerivudo", "action_play_url": "80100172",
             "__K_SPLASH_SCREEN": "LA_UI_DEFAULT", "__LEGACY_LAUNCH__": "true", "__K_RELOCATE_BELOW": "netflix"})"},
    };
    for (const auto& c : cases) {
        veltemu::Reset();
        Json::Value expected = ParseJson(c.bundle);
        // PAYLOAD is compared as styled text: the umd_show request expects
        // --deepLinkParameter=#season/B01, and the umd_tv request expects errorB01, the content id
        // after an error prefix.
        if (expected.isMember("PAYLOAD")) {
            expected["PAYLOAD"] = expected["PAYLOAD"] == "SHOW" ? Styled("--deepLinkParameter=#season/B01")
                                                                : Styled("errorB01");
        }
        EXPECT_EQ(Launch(std::string(R"({"func": "deeplink", "params": {)") + c.params + "}}")["result"], 0)
            << c.params;
        const std::vector<Json::Value> launches = AppLaunches();
        ASSERT_EQ(launches.size(), 1u) << c.params;
        EXPECT_EQ(launches[0]["appid"], c.appid);
        EXPECT_EQ(launches[0]["bundle"], expected) << c.params;
        // None of these requests produces a web launch.
        EXPECT_TRUE(Observe("web_launches").empty());
    }
    // The play-url key and the content id are logged joined by '&'.
    EXPECT_TRUE(LogContains("action_play_url&80100172"));
}

TEST_F(LaunchPayloadTest, NativeLaunchWithBundle)
{
    // A native launch answers result 0 with the [Native] message and echoes the app id, with every
    // usage counter at 0.
    EXPECT_EQ(Launch(R"({"func": "native", "params": {"appId": "org.example.native", "bundle": {"a": "1", "b": 2}}})"),
              Answer(0, "[Native] application is launched successfully.", "org.example.native"));
    const std::vector<Json::Value> launches = AppLaunches();
    ASSERT_EQ(launches.size(), 1u);
    // Bundle values are recorded as strings: the request's number 2 arrives as "2".
    EXPECT_EQ(launches[0]["bundle"], ParseJson(R"({"a": "1", "b": "2"})"));
    EXPECT_TRUE(BridgeBundles().empty());  // launched: the pop-up application stays

    // A launcher call that returns -1 turns the same request into result -1 with the launcher's
    // failure text.
    Merge(ParseJson(R"({"failures": {"aul_launch_app": -1}})"));
    EXPECT_EQ(Launch(R"({"func": "native", "params": {"appId": "org.example.native"}})"),
              Answer(-1, "[AUL][aul_launch_app] aul_launch_app is failed", "org.example.native"));
}

TEST_F(LaunchPayloadTest, WebLaunchFailures)
{
    // A failing web launch answers -1, adds an app_id member beside appId, and sends the pop-up
    // bridge one EXIT_POPUP bundle.
    Merge(ParseJson(R"({"failures": {"was_launch_webapp": -1}})"));
    Json::Value expected = Answer(-1, "[WAS][was_launch] launch failed.", "org.example.plain");
    expected["app_id"] = "org.example.plain";
    EXPECT_EQ(Launch(R"({"func": "normal", "params": {"appId": "org.example.plain"}})"), expected);
    EXPECT_EQ(PopupDetails(), std::vector<std::string>{"EXIT_POPUP"});

    // When the app-info lookup throws, the answer has no app_id member and the exception's text
    // goes to the log.
    Merge(ParseJson(R"({"web_apps": {"app_info_throws": "database locked"}})"));
    EXPECT_EQ(Launch(R"({"func": "normal", "params": {"appId": "org.example.plain"}})"),
              Answer(-1, "[WAS][get_app_info] get_app_info Execption Occurred.", "org.example.plain"));
    EXPECT_TRUE(LogContains("database locked"));
}

TEST_F(LaunchPayloadTest, PopupBundles)
{
    // No catalogue under the TV's root: the message ids themselves are sent.
    CVELTUIManager().showMessagePopup("updatePopup", "");
    CVELTUIManager().showMessagePopup("gamepadPopup", "Game");
    CVELTUIManager().showMessagePopup("noSuchPopup", "");
    CVELTUIManager().showToastPopup();
    const std::vector<Json::Value> bundles = BridgeBundles();
    // Each call makes one bridge launch, the unknown pop-up included, in call order.
    ASSERT_EQ(bundles.size(), 4u);
    EXPECT_EQ(bundles[0], ParseJson(R"({"callerId": "org.vireo.rerivudo", "popup_detail": "UPDATE",
        "title": "COM_SID_INFORMATION_M_INFO", "desc": "COM_TV_SID_NEW_VERSION_APP_AVIAL_UPDATE",
        "button1": "COM_SID_UPDATE", "button2": "COM_UPDATE_LATER"})"));
    // With no catalogue, the gamepad description is two message ids joined with no separator, and
    // this pop-up gets a third button.
    EXPECT_EQ(bundles[1]["desc"], "COM_TV_SID_MIX_NEED_CONNECT_USB_GAMEPADCOM_TV_SID_WANT_OPEN_IT_ANYWAY");
    EXPECT_EQ(bundles[1]["button3"], "COM_TV_SID_GAMES_MSG_GAMEPAD_GUIDE");
    // An unknown pop-up id still launches the bridge, with only the caller id in its bundle.
    EXPECT_EQ(bundles[2], ParseJson(R"({"callerId": "org.vireo.rerivudo"})"));
    EXPECT_EQ(bundles[3], ParseJson(R"({"callerId": "org.vireo.rerivudo", "popup_detail": "TOAST_POPUP",
        "desc": "COM_TV_SID_DELETED_SUCCESSFULLY"})"));
    // Logged when neither catalogue flag in the profile is set.
    EXPECT_TRUE(LogContains("[MAIN] no po file can use!"));

    // The platform's own catalogue wins over the service's.
    Merge(ParseJson(R"({"catalogue": {"velt": true}})"));
    CVELTUIManager().showMessagePopup("loginPopup", "");
    EXPECT_TRUE(LogContains("[MAIN] use velt po file!"));
    Merge(ParseJson(R"({"catalogue": {"dov": true}})"));
    // The catalogue is chosen at each call, so the same loginPopup logs a different catalogue
    // after each Merge.
    CVELTUIManager().showMessagePopup("loginPopup", "");
    EXPECT_TRUE(LogContains("[MAIN] use DOV po file!"));
}

}  // namespace
}  // namespace velttest
