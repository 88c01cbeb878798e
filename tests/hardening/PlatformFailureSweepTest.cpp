// Every platform call the library makes, failing in turn, driven through the
// entry points that reach it: the call is really reached, each entry point
// still answers (the failure value where it is simple to state, with its log
// line), and nothing crashes or leaks (the sanitizer builds run this too).
#include <gtest/gtest.h>

#include <EntryPoints.h>
#include <VirtualTV.h>

#include <string>

#include "NetTestSupport.h"
#include "TvChannelsFixture.h"

namespace {

using velttest::ParseJson;

// The default TV, the small channel database, a signed-in user, web
// applications that each reach one check, and settings keys to subscribe to.
const char kSweepProfile[] = R"({
  "catalogue": {"velt": false, "dov": false},
  "signin": {"login_state": 1, "delay_ms": 10, "auth_token": "user-token"},
  "system_settings": {"int": {"10056": 1}},
  "settings": {"test/int": 1, "test/bool": false, "test/dbl": 1.5, "test/str": "a"},
  "web_apps": {"delay_ms": 10, "installed": {
    "111299001912": {"metadata": {"/tv/metadata/launch_search_v.link": "v="}},
    "org.example.plain": {"app_title": "Plain"},
    "org.example.login": {"app_title": "Login", "is_need_login": 1},
    "org.example.update": {"app_title": "Update", "is_need_update": 1, "app_size": 1048576},
    "org.example.adult": {"app_title": "Adult", "app_age_limit": 18},
    "org.example.game": {"app_title": "Game", "is_premium_game": 2},
    "org.example.gone": {"app_title": "Gone", "is_need_uninstall": 1}
  }}
})";

// Distinctive, so that log lines giving the code back are easy to find.
const int kCode = -77;

// One row per failing platform call. For each row the test reloads the sweep profile, merges the
// injection and runs the steps. It then checks that the call was reached, that the first answer is
// not null, and, when given, the exact answer and a log text. A hit may repeat with other entry
// points: system_info_get_value_string is reached through device, productinfo and rest.
struct SweepCase {
    // A non-empty name is polled in the failure hit counts after the steps. When it is empty, the
    // reach check is skipped and the case is named by the inject text instead.
    const char* hit;     // the platform function that must have failed ("" for the exception)
    // A given inject replaces the default outright, so it must name the failure itself. The
    // SetTvMode row writes -77, the same value as kCode, beside the content-server configuration
    // its setChannel call reads.
    const char* inject;  // profile merge that makes it fail; "" means {"failures": {hit: kCode}}
    // Steps run in order, and only the first one that yields a value becomes the answer. That
    // value is a call's answer or a subscribe or unsubscribe return code. A merge step can change
    // the injected failures between steps, as the vconf_notify_key_changed row does before it
    // unsubscribes.
    const char* steps;   // JSON array of host call lines {"call", "request", "caller"},
                         // {"merge": profile}, and settings-store subscriptions
                         // {"subscribe": key}, {"unsubscribe": key} as the host makes them
    const char* answer;  // "" or the answer of the first call
    // The text is polled with WaitFor, so it may reach the log after the answer. Some texts carry
    // kCode back, as "get data error: ret = -77" does.
    const char* log;     // "" or a text the log must hold
};

// Builds one step object by adjacent string-literal concatenation, so request must be a literal
// JSON text. CALL("tune", R"({...})") becomes {"call": "tune", "request": {...}}.
#define CALL(entry, request) "{\"call\": \"" entry "\", \"request\": " request "}"
// A launch request sent as the bridge caller, answering the popup that an earlier LAUNCH step
// raised. The # stringises button, so BRIDGE_REPLY("UPDATE", 1) yields "button": 1 as a JSON
// number, not a string.
#define BRIDGE_REPLY(popup, button) \
    "{\"call\": \"launch\", \"caller\": \"com.zelmora.tv.qixLaunchBridge\", " \
    "\"request\": {\"popup\": \"" popup "\", \"button\": " #button "}}"
// The normal launch of one app id. The ids come from the installed web_apps list, except
// org.example.missing, which that list does not hold.
#define LAUNCH(appId) CALL("launch", "{\"func\": \"normal\", \"params\": {\"appId\": \"" appId "\"}}")
// The param value is itself a JSON string holding {"activityID": 7}. Its quotes are therefore
// escaped twice: once for C++ and once for JSON.
#define VANTIC(func) CALL("vantic", "{\"func\": \"" func "\", \"params\": {\"param\": \"{\\\"activityID\\\": 7}\"}}")
// Every rest row sends the same request path and differs only in reqId. Each expects "success" as
// its answer, so there the failure shows only through the hit count and the log text.
#define REST_KEY_PATH(id) CALL("rest", "{\"func\": \"send\", \"params\": {\"requrl\": \"api/v1/sweep\", \"reqId\": \"" id "\"}}")

// Rows are grouped by the library area they reach. Each row starts from a freshly loaded profile
// plus its own injection.
const SweepCase kCases[] = {
    // Settings store, through its mediator.
    {"vconf_get_int", "", "[" CALL("vconf", R"({"func": "vconf_get_int", "params": {"key": "test/int"}})") "]", "", ""},
    {"vconf_get_bool", "", "[" CALL("vconf", R"({"func": "vconf_get_bool", "params": {"key": "test/bool"}})") "]", "", ""},
    {"vconf_get_dbl", "", "[" CALL("vconf", R"({"func": "vconf_get_dbl", "params": {"key": "test/dbl"}})") "]", "", ""},
    {"vconf_get_str", "", "[" CALL("vconf", R"({"func": "vconf_get_str", "params": {"key": "test/str"}})") "]", "", ""},
    {"vconf_set_int", "", "[" CALL("vconf", R"({"func": "vconf_set_int", "params": {"key": "test/int", "value": 9}})") "]", "", ""},
    {"vconf_set_bool", "", "[" CALL("vconf", R"({"func": "vconf_set_bool", "params": {"key": "test/bool", "value": true}})") "]", "", ""},
    {"vconf_set_dbl", "", "[" CALL("vconf", R"({"func": "vconf_set_dbl", "params": {"key": "test/dbl", "value": 2.5}})") "]", "", ""},
    {"vconf_set_str", "", "[" CALL("vconf", R"({"func": "vconf_set_str", "params": {"key": "test/str", "value": "b"}})") "]", "", ""},
    {"vconf_notify_key_changed", "",
     "[" R"({"subscribe": "test/int"})" ","
         R"({"merge": {"failures": {"vconf_notify_key_changed": null}}},)"
         R"({"unsubscribe": "test/int"})" "]", "", ""},
    {"vconf_ignore_key_changed", "",
     "[" R"({"subscribe": "test/int"})" ","
         R"({"unsubscribe": "test/int"})" ","
         R"({"merge": {"failures": {"vconf_ignore_key_changed": null}}},)"
         R"({"unsubscribe": "test/int"})" "]", "", ""},
    // The change callback reading the key node the store hands it.
    {"vconf_keynode_get_name", "",
     "[" R"({"subscribe": "test/int"})" ","
         R"({"merge": {"settings": {"test/int": 2}}},)"
         R"({"unsubscribe": "test/int"})" "]", "", ""},
    {"vconf_keynode_get_type", "",
     "[" R"({"subscribe": "test/int"})" ","
         R"({"merge": {"settings": {"test/int": 2}}},)"
         R"({"unsubscribe": "test/int"})" "]", "", ""},
    {"vconf_keynode_get_int", "",
     "[" R"({"subscribe": "test/int"})" ","
         R"({"merge": {"settings": {"test/int": 2}}},)"
         R"({"unsubscribe": "test/int"})" "]", "", ""},
    {"vconf_keynode_get_bool", "",
     "[" R"({"subscribe": "test/bool"})" ","
         R"({"merge": {"settings": {"test/bool": true}}},)"
         R"({"unsubscribe": "test/bool"})" "]", "", ""},
    {"vconf_keynode_get_dbl", "",
     "[" R"({"subscribe": "test/dbl"})" ","
         R"({"merge": {"settings": {"test/dbl": 2.5}}},)"
         R"({"unsubscribe": "test/dbl"})" "]", "", ""},
    {"vconf_keynode_get_str", "",
     "[" R"({"subscribe": "test/str"})" ","
         R"({"merge": {"settings": {"test/str": "b"}}},)"
         R"({"unsubscribe": "test/str"})" "]", "", ""},

    // Device, product information, utilities.
    {"system_info_get_value_string", "", "[" CALL("device", R"({"func": "getModelInfo"})") "]",
     R"({"req": "getModelInfo", "rsp": "error"})", ""},
    {"system_info_get_value_string", "", "[" CALL("productinfo", R"({"func": "getFirmware"})") "]", "", ""},
    {"system_info_get_custom_bool", "", "[" CALL("productinfo", R"({"func": "isUDPanelSupported"})") "]", "", ""},
    {"system_info_get_value_int", "", "[" CALL("productinfo", R"({"func": "getSmartTVServerType"})") "]", "",
     "@m_GetSmartTVServerType Failed to get value"},
    {"system_settings_get_value_string", "", "[" CALL("productinfo", R"({"func": "getDuid"})") "]", "", ""},
    {"vconf_get_int", "", "[" CALL("productinfo", R"({"func": "getSystemConfig", "params": {"key": 0}})") "]", "", ""},
    {"vconf_set_int", "", "[" CALL("productinfo", R"({"func": "setSystemConfig", "params": {"key": 0, "value": "1"}})") "]", "", ""},
    {"CreateVideoControl", "", "[" CALL("productinfo", R"({"func": "isTVSPicSizeResized"})") "]", "", ""},
    {"GetPictureSize", "", "[" CALL("productinfo", R"({"func": "isTVSPicSizeResized"})") "]", "", ""},
    {"tzplatform_mkpath", "", "[" CALL("util", R"({"func": "getVELTVersion"})") "]", "", ""},
    {"tzplatform_mkpath", "", "[" CALL("vdutil", R"({"func": "DeleteCaptureFile", "params": {"filePath": "x.png"}})") "]", "", ""},

    // Launcher and bundles.
    {"aul_launch_app", "", "[" CALL("aul", R"({"func": "launchAppEx", "params": {"appid": "org.example.app", "param": {"k": "v"}}})") "]",
     R"({"rsp": false})", ""},
    {"bundle_create", "", "[" CALL("aul", R"({"func": "launchApp", "params": {"appid": "org.example.app", "param": {"k": "v"}}})") "]", "", ""},
    {"bundle_add_str", "", "[" CALL("aul", R"({"func": "launchApp", "params": {"appid": "org.example.app", "param": {"k": "v"}}})") "]", "", ""},
    {"bundle_add_str_array", "", "[" CALL("aul", R"({"func": "launchApp", "params": {"appid": "org.example.app", "param": {"k": ["a", "b"]}}})") "]", "", ""},
    {"bundle_free", "", "[" CALL("aul", R"({"func": "launchApp", "params": {"appid": "org.example.app", "param": {"k": "v"}}})") "]", "", ""},
    {"aul_app_get_running_app_info", "", "[" CALL("aul", R"({"func": "terminateApp", "params": {"appid": "org.example.home"}})") "]", "", ""},
    {"aul_app_get_running_app_info", "", "[" CALL("aul", R"({"func": "getForegroundAppID"})") "]", "", ""},
    {"aul_app_get_status", "", "[" CALL("aul", R"({"func": "getForegroundAppID"})") "]", "", ""},
    {"screensaver_reset", "", "[" CALL("aul", R"({"func": "getForegroundAppID"})") "]", "", ""},

    // Sources, services and tuning.
    {"GetSourceState", "", "[" CALL("tvs", R"({"func": "getCurrentSourceInfo", "params": {"type": 2}})") "]", "", ""},
    {"GetCurrentSource", "", "[" CALL("tvs", R"({"func": "getCurrentSourceInfo", "params": {"type": 2}})") "]", "", ""},
    {"SetSource", "", "[" CALL("tvs", R"({"func": "setSource", "params": {"ESource": 31, "Appid": "org.example"}})") "]", "", ""},
    {"CreateService", "", "[" CALL("tvs", R"({"func": "findService", "params": {"FetchParam": [12, 13], "WhereParam": {"13": 7}}})") "]", "", ""},
    {"FindService", "", "[" CALL("tvs", R"({"func": "findService", "params": {"FetchParam": [12, 13], "WhereParam": {"13": 7}}})") "]", "", ""},
    {"SetService", "", "[" CALL("tvs", R"({"func": "setService", "params": {"Serviceid": "4098", "Appid": "org.example"}})") "]", "", ""},
    {"DeactivateSource", "", "[" CALL("tune", R"({"func": "disconnectSource"})") "]", "", ""},
    {"GetOptimumCriteria", "", "[" CALL("tune", R"({"func": "setChannel", "params": {"major": 7, "minor": 1}})") "]", "", ""},
    {"GetOptimumService", "", "[" CALL("tune", R"({"func": "setChannel", "params": {"major": 7, "minor": 1}})") "]", "", ""},
    {"SetService", "", "[" CALL("tune", R"({"func": "setChannel", "params": {"major": 7, "minor": 1}})") "]", "", ""},
    {"device_power_set_state", "", "[" CALL("tune", R"({"func": "setPictureOff"})") "]", "", ""},
    {"mbr_send_channel_number", "", "[" CALL("tune", R"({"func": "setChannelNumberInfo", "params": {"major": 5, "minor": 1, "source": -1}})") "]", "", ""},
    {"mbr_send_channel_number_with_source_type", "", "[" CALL("tune", R"({"func": "setChannelNumberInfo", "params": {"major": 5, "minor": 1, "source": 3}})") "]", "", ""},
    {"GetTvMode", "", "[" CALL("tunehelper", R"({"func": "setChannel", "params": {"tuneType": "Antenna", "channel": {"major": 7, "minor": 1}}})") "]", "", ""},
    {"SetTvMode",
     R"({"failures": {"SetTvMode": -77}, "content_server_client": {"remote_content_mso": {"configuration": {"config": {"antennaMode": 2, "serviceMode": 1}}}}})",
     "[" CALL("tunehelper", R"({"func": "setChannel", "params": {"tuneType": "Antenna", "channel": {"major": 7, "minor": 1}}})") "]",
     "", "Failed to SetTvMode!!!"},
    {"IBCMatchFinder::ProgramIdToServiceId", "",
     "[" CALL("tunehelper", R"({"func": "setChannel", "params": {"tuneType": "Antenna", "channel": {"major": 7, "minor": 1, "programId": "EP-1"}}})") "]",
     "", ""},
    {"mbr_send_channel_number", "", "[" CALL("tunehelper", R"({"func": "setChannel", "params": {"tuneType": "MBR", "channel": {"major": 5, "minor": 1}}})") "]", "", ""},

    // Content-server client.
    {"BCAPI::GetRemoteContentAPI", "", "[" CALL("vantic", R"({"func": "getBrisenaVersion"})") "]",
     R"({"req": "getBrisenaVersion", "rsp": "error"})", "GetRemoteContentAPI is NULL !!"},
    {"IBCRemoteContent::GetVersion", "", "[" CALL("vantic", R"({"func": "getBrisenaVersion"})") "]", "", ""},
    {"BCAPI::GetRemoteContentMSOAPI", "", "[" VANTIC("getRemoteContentConfig") "]", R"({"req": "getRemoteContentConfig", "rsp": "error"})", ""},
    {"IBCRemoteContentMSO::GetConfiguration", "", "[" VANTIC("getRemoteContentConfig") "]", "", ""},
    {"IBCRemoteContentMSO::GetFullChannelList", "", "[" VANTIC("getFullChannelList") "]", "", ""},
    {"IBCRemoteContentMSO::GetTunableChannelList", "", "[" VANTIC("getTunableChannelList") "]", "", ""},
    {"BCAPI::GetVirtualChannelsAPI", "", "[" VANTIC("getServiceIdFromOnTVProviderAndService") "]", "", ""},
    {"IBCVirtualChannels::GetServiceIdOfProviderService", "", "[" VANTIC("getServiceIdFromOnTVProviderAndService") "]", "", ""},
    {"IBCVirtualChannels::SetDeepLink", "", "[" VANTIC("setDeepLink") "]", "", ""},
    {"BCAPI::GetMatchFinder", "", "[" VANTIC("getTCServiceIdByProgramSourceID") "]", "", ""},
    {"IBCMatchFinder::GetTVServiceIdByProgramSourceId", "", "[" VANTIC("getTCServiceIdByProgramSourceID") "]", "", ""},
    {"BCAPI::GetRemoteContentMSOAPI", "", "[" CALL("zqhelper", R"({"func": "getChList"})") "]", "", ""},

    // Launching: sign-in, web-application manager, storage, payloads.
    {"was_get_app_info", "", "[" LAUNCH("org.example.plain") "]", "", ""},
    {"", R"({"web_apps": {"app_info_throws": "application manager gone"}})", "[" LAUNCH("org.example.plain") "]", "", ""},
    {"was_launch_webapp", "", "[" LAUNCH("org.example.plain") "]", "", ""},
    {"was_force_launch_webapp", "", "[" CALL("launch", R"({"func": "force", "params": {"appId": "org.example.plain"}})") "]", "", ""},
    {"was_launch_webapp_for_deeplink", "", "[" CALL("launch", R"({"func": "deeplink", "params": {"appId": "org.example.plain", "payload": "p"}})") "]", "", ""},
    {"was_get_metadata_key", "", "[" CALL("launch", R"({"func": "deeplink", "params": {"appId": "111299001912", "contentId": "abc"}})") "]", "", ""},
    {"was_update_webapp", "", "[" LAUNCH("org.example.update") "," BRIDGE_REPLY("UPDATE", 1) "]", "", ""},
    {"was_uninstall_webapp", "", "[" LAUNCH("org.example.gone") "," BRIDGE_REPLY("TERMINATE", 1) "]", "", ""},
    {"statvfs", "", "[" LAUNCH("org.example.update") "," BRIDGE_REPLY("UPDATE", 1) "]", "", ""},
    {"sso_get_login_state", "", "[" LAUNCH("org.example.login") "]", "", ""},
    {"sso_show", "", R"([{"merge": {"signin": {"login_state": 0}}},)" LAUNCH("org.example.login") "," BRIDGE_REPLY("LOGIN", 1) "]", "", ""},
    {"sso_get_term_state", "", "[" LAUNCH("org.example.game") "]", "", ""},
    {"sso_identify_current_user_info", "", "[" LAUNCH("org.example.adult") "]", "", ""},
    {"aul_launch_app", "", "[" CALL("launch", R"({"func": "native", "params": {"appId": "org.example.native"}})") "]", "", ""},
    {"bundle_create", "", "[" CALL("launch", R"({"func": "native", "params": {"appId": "org.example.native", "bundle": {"a": "1"}}})") "]", "", ""},
    {"bundle_add_str", "", "[" CALL("launch", R"({"func": "native", "params": {"appId": "org.example.native", "bundle": {"a": "1"}}})") "]", "", ""},
    {"aul_launch_app", "", "[" LAUNCH("org.example.missing") "]", "", ""},
    {"screensaver_reset", "", "[" LAUNCH("org.example.plain") "]", "", ""},
    {"vconf_get_str", "", "[" CALL("launch", R"({"func": "deeplink", "params": {"appId": "111299001912", "contentId": "abc"}})") "]", "", ""},

    // Requests of applications: URL resolution and identity headers.
    {"vconf_get_str", "", "[" REST_KEY_PATH("sweep-gpmurl") "]", R"("success")", "can not get the gpmurl of api"},
    {"comss_get_target_group_tag_by_service", "", "[" REST_KEY_PATH("sweep-tag") "]", R"("success")", ""},
    {"system_info_get_custom_string", "", "[" REST_KEY_PATH("sweep-maker") "]", R"("success")", ""},
    {"system_settings_get_value_string", "", "[" REST_KEY_PATH("sweep-token") "]", R"("success")", "AToken is NULL!!"},
    {"system_settings_get_value_int", "", "[" REST_KEY_PATH("sweep-disclaimer") "]", R"("success")", ""},
    {"system_info_get_value_string", "", "[" REST_KEY_PATH("sweep-version") "]", R"("success")", "get data error: ret = -77"},
    {"sso_get_login_state", "", "[" REST_KEY_PATH("sweep-login") "]", R"("success")", ""},
    {"sso_get_auth_token", "", "[" REST_KEY_PATH("sweep-user-token") "]", R"("success")", ""},
};

#undef CALL
#undef BRIDGE_REPLY
#undef LAUNCH
#undef VANTIC
#undef REST_KEY_PATH

// Adds profile building, step running and hit-count reading on top of NetTest.
class PlatformFailureSweepTest : public velttest::NetTest {
protected:
    // Starts from the channel database profile and lays the sweep profile over it, then points the
    // gpmurl settings key at the test server.
    void LoadSweepProfile()
    {
        // The base profile, parsed afresh on every call, so earlier rows' merges cannot leak into
        // it.
        Json::Value profile = ParseJson(velttest::kTvChannelsProfile);
        const Json::Value sweep = ParseJson(kSweepProfile);
        // Top-level members are replaced whole rather than merged. A "settings" or "web_apps"
        // member from the channels profile would be dropped in favour of the sweep's.
        for (const std::string& name : sweep.getMemberNames()) {
            profile[name] = sweep[name];
        }
        // Written after the copy so the sweep's settings member cannot overwrite it. REST_KEY_PATH
        // requests resolve against this base URL, and the sweep-gpmurl row fails vconf_get_str to
        // make this lookup fail, expecting the gpmurl log line.
        profile["settings"]["rtc/db/comss/gpmurl/api"] = BaseUrl();
        LoadProfile(profile);
    }

    // Runs the steps; answers the first call's answer.
    Json::Value RunSteps(const Json::Value& steps)
    {
        // Stays null until a call or subscription step gives a value. Merge steps never set it, so
        // a row made only of merges would fail the "no answer" check.
        Json::Value first;
        bool bFirst = true;
        for (const Json::Value& step : steps) {
            if (step.isMember("merge")) {
                Merge(step["merge"]);
                // Lets the notifications a merge triggers, such as a settings change reaching the
                // keynode callbacks, finish before the next step. Without this wait, the
                // unsubscribe could remove the subscription before the change callback runs.
                EXPECT_TRUE(veltemu::WaitNotificationsIdle(10000));
                continue;
            }
            if (step.isMember("subscribe") || step.isMember("unsubscribe")) {
                // Its address is the subscriber identity handed to the mediator, and its value is
                // never read. Being static, it keeps the same address across steps, so an
                // unsubscribe matches the earlier subscribe.
                static int s_subscriber;
                CVELTVconfMediator* vconf = CVELTVconfMediator::GetInstance();
                // The mediator's return code becomes the answer when a subscription step comes
                // first. An int is never null, so these rows pass the "no answer" check whatever
                // code comes back.
                const int nRet = step.isMember("subscribe")
                                     ? vconf->m_SubscribeKeyChanged(step["subscribe"].asString(), &s_subscriber)
                                     : vconf->m_UnsubscribeKeyChanged(step["unsubscribe"].asString(), &s_subscriber);
                if (bFirst) {
                    first = nRet;
                    bFirst = false;
                }
                continue;
            }
            // An unknown call name fails the expectation, and its step is skipped rather than
            // stopping the row.
            const VELTEntryPoint entry = FindEntryPoint(step["call"].asString());
            EXPECT_NE(entry, nullptr) << step["call"];
            if (entry == nullptr) {
                continue;
            }
            // Built as the host builds one. The caller defaults to org.example.caller unless the
            // step names one, as bridge replies do.
            action act;
            act.nReserved = 0;
            act.strCaller = step.get("caller", "org.example.caller").asString();
            act.jsonRequest = step["request"];
            Json::Value answer;
            // A throw fails the expectation and leaves answer null. If this was the first call,
            // the "no answer" check fails as well.
            EXPECT_NO_THROW(answer = entry(act)) << step;
            if (bFirst) {
                first = answer;
                bFirst = false;
            }
        }
        return first;
    }

    // Reads the emulator's failure hit counts, where a function never reached counts as 0.
    int Hits(const std::string& function) { return Observe("failures")["hits"].get(function, 0).asInt(); }
};

// Rows run one after another inside one test, so a failure's trace carries the row name built
// below.
TEST_F(PlatformFailureSweepTest, EveryEntryPointAnswersAFailingPlatformCall)
{
    // Lives across all rows, so forwarded responses always have a receiver while steps run.
    velttest::EventCollector events;  // responses are forwarded somewhere, as in the host
    for (const SweepCase& c : kCases) {
        const std::string hit = c.hit;
        // An empty inject starts from an empty object, which the next lines fill with the hit at
        // kCode. For "vconf_get_int" that gives {"failures": {"vconf_get_int": -77}}.
        Json::Value inject = *c.inject != '\0' ? ParseJson(c.inject) : Json::Value(Json::objectValue);
        if (*c.inject == '\0') {
            inject["failures"][hit] = kCode;
        }
        const Json::Value steps = ParseJson(c.steps);
        // Finds the first call step, for naming only. When no step has a call, it stops at the
        // last step. For subscribe, merge, unsubscribe the loop checks indices 0 and 1, then stops
        // at 2 because 2 + 1 < 3 is false, naming the row after the unsubscribe.
        Json::Value::ArrayIndex nFirstCall = 0;
        while (nFirstCall + 1 < steps.size() && !steps[nFirstCall].isMember("call")) {
            ++nFirstCall;
        }
        // The exception row has no hit, so its inject text names it instead.
        const std::string name = (hit.empty() ? std::string(c.inject) : hit) + " via " + steps[nFirstCall].toStyledString();
        SCOPED_TRACE(name);

        // Reload first, then merge, so the injection sits on top of a fresh profile and the
        // previous row's failures do not carry over.
        LoadSweepProfile();
        Merge(inject);
        const Json::Value answer = RunSteps(steps);
        // Settles notifications the steps caused before the checks read hits, answer and log.
        EXPECT_TRUE(veltemu::WaitNotificationsIdle(10000));

        if (!hit.empty()) {
            // Polled rather than read once, since launches run with a 10 ms delay and a hit may be
            // counted after the answer returns.
            EXPECT_TRUE(velttest::WaitFor([&] { return Hits(hit) > 0; })) << "never reached " << hit;
        }
        // Required for every row, even those with no expected answer: each entry point must still
        // answer.
        EXPECT_FALSE(answer.isNull()) << "no answer";
        if (*c.answer != '\0') {
            // Exact JSON equality, e.g. {"rsp": false} for a failed launchAppEx.
            EXPECT_EQ(answer, ParseJson(c.answer));
        }
        if (*c.log != '\0') {
            EXPECT_TRUE(velttest::WaitFor([&] { return LogContains(c.log); }))
                << "the log has no \"" << c.log << "\"; answer " << answer;
        }
    }
    // Leaves an empty profile loaded, so the last row's failure injection and settings are not
    // left behind.
    LoadProfile(Json::Value(Json::objectValue));
}

}  // namespace
