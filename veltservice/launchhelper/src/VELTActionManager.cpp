/*
 * Turns launch, update, uninstall and store-page requests into calls on the web-application
 * manager (the was_ functions) and the launcher (aul_launch_app). launchApp hands each request to
 * m_launchBy, which sends deeplinks for kYouTubeAppId and for the helper's AMAZON_APP_ID and
 * NETFLIX_APP_ID to fixed targets, and every other request through the kWebLaunches table by
 * launch type. launchApp counts any nonzero answer as failure. The store pages share LaunchStore
 * and differ only in their Sub_Menu value, and native launches flatten a JSON object into bundle
 * pairs. A trace mark naming the target is written just before each launch, and of the callbacks
 * only the update one does more than log.
 */
#include "VELTActionManager.h"

#include <aul.h>
#include <system_settings.h>

#include <cstring>
#include <exception>

#include "VELTEventForwarder.h"
#include "VELTLaunchBundle.h"
#include "VELTLaunchHelper.h"
#include "VELTLaunchWait.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"

namespace {

// Launch targets that bypass the web-application manager; kYouTubeAppId is only compared with the
// requested appId, the others are handed to the launcher.
const char kStoreAppId[] = "com.zelmora.tv.store";
const char kNetflixNativeAppId[] = "org.vireo.netflix-app";
const char kAmazonNativeAppId[] = "org.vireo.ignition";
const char kConnectionGuideAppId[] = "org.vireo.connection-guide-app";
const char kYouTubeAppId[] = "111299001912";
// Each trace mark is this prefix, the target name and ")": appId "abc" gives "[END]VELT
// LaunchHelper(appid:abc)".
const char kMarkerPrefix[] = "[END]VELT LaunchHelper(appid:";
// Used only as a settings key; whatever it reads is passed on under __K_RELOCATE_BELOW for the
// detail page.
const int kRelocateBelowSetting = 10052;
// Not a platform code: the platform's failures are negative.
const int kUnknownLaunchType = 1;

void Mark(const std::string& appId)
{
    VELTTraceMark(kMarkerPrefix + appId + ")");
}

// The launcher answers a process id; the built-in applications count any positive one.
int LaunchBuiltIn(const char* appId, const VELTBundlePairs& pairs, const std::string& marker)
{
    VELTBundlePtr b = VELTMakeBundle(pairs);
    // The mark is written before the launch, so it appears even when the launch then fails.
    Mark(marker);
    // aul_launch_app answers a process id, so 0 and negative answers both fail here, while
    // LaunchStore counts 0 as success.
    return aul_launch_app(appId, b.get()) > 0 ? 0 : -1;
}

int LaunchStore(const char* subMenu, const std::string& appId, const char* marker, bool bDetail)
{
    // Key_List carries the names of the two keys added after it, space separated.
    VELTBundlePairs pairs = {{"Key_List", "Sub_Menu widget_id"}, {"Sub_Menu", subMenu}, {"widget_id", appId}};
    if (bDetail) {
        const VELTPlatformText relocate =
            VELTReadSettingsString(static_cast<system_settings_key_e>(kRelocateBelowSetting));
        // A failed read is only logged: the pair below is still added, holding whatever text the
        // read returned.
        if (relocate.nRet != SYSTEM_SETTINGS_ERROR_NONE) {
            VELT_LOGE("system_settings_get_value_string(%d) fail", kRelocateBelowSetting);
        }
        pairs.emplace_back("__K_RELOCATE_BELOW", relocate.strValue);
        pairs.emplace_back("__K_SPLASH_SCREEN", "LA_UI_DEFAULT");
    }
    VELTBundlePtr b = VELTMakeBundle(pairs);
    Mark(marker);
    // Only a negative answer fails, so an answer of 0 counts as launched.
    return aul_launch_app(kStoreAppId, b.get()) < 0 ? -1 : 0;
}

using WebLaunch = int (*)(const char*, const char*, const char*, was_notify_cb, void*);

struct WebLaunchType {
    const char* launchType;
    WebLaunch launch;
};

// Searched in order and the first matching launchType wins; "deeplink" reaches this table only for
// an appId that none of the fixed deeplink targets matched.
const WebLaunchType kWebLaunches[] = {
    {"normal", was_launch_webapp},
    {"force", was_force_launch_webapp},
    {"deeplink", was_launch_webapp_for_deeplink},
};

}  // namespace

int CVELTActionManager::launchApp(std::string launchType, std::string appId, std::string callerId, std::string payload,
                                  std::string contentId, std::string amazonType)
{
    CVELTLaunchHelper* pLaunchHelper = CVELTLaunchHelper::GetInstance();
    VELT_LOGI("pLaunchHelper->NETFLIX_APP_ID = %s", pLaunchHelper->NETFLIX_APP_ID.c_str());
    VELT_LOGI("pLaunchHelper->AMAZON_APP_ID = %s", pLaunchHelper->AMAZON_APP_ID.c_str());
    VELT_LOGI("appId = %s, payload = %s, callerId = %s, amazonType = %s", appId.c_str(), payload.c_str(),
              callerId.c_str(), amazonType.c_str());
    // m_launchBy answers kUnknownLaunchType (1) for a type not in the table, and that is returned
    // like any platform failure.
    int rc = m_launchBy(launchType, appId, callerId, payload, contentId, *pLaunchHelper);
    VELT_LOGI("execute app ret is = %d", rc);
    if (rc != 0) {
        VELT_LOGE("launch_app fail");
        return rc;
    }
    VELT_LOGI("launch_app success");
    return 0;
}

int CVELTActionManager::m_launchBy(const std::string& launchType, const std::string& appId,
                                   const std::string& callerId, const std::string& payload,
                                   const std::string& contentId, const CVELTLaunchHelper& helper)
{
    // The fixed targets are checked before the table, so a "deeplink" request for one of these ids
    // never reaches was_launch_webapp_for_deeplink.
    const bool bDeeplink = launchType == "deeplink";
    if (bDeeplink && appId == kYouTubeAppId) {
        Mark(appId);
        // Forced launch with no callback, so cb_launch_webapp logs nothing for this target.
        return was_force_launch_webapp(appId.c_str(), payload.c_str(), callerId.c_str(), nullptr, nullptr);
    }
    if (bDeeplink && appId == helper.AMAZON_APP_ID) {
        // The marker is still the requested appId, not the launcher target, and the payload
        // travels under the PAYLOAD key.
        return LaunchBuiltIn(kAmazonNativeAppId,
                             {{"--root", "app"}, {"--app-js", "amazon"}, {"callerid", callerId}, {"PAYLOAD", payload}},
                             appId);
    }
    if (bDeeplink && appId == helper.NETFLIX_APP_ID) {
        // The content id travels on its own key; the built payload is only logged.
        return LaunchBuiltIn(kNetflixNativeAppId,
                             {{"--root", "app"},
                              {"--app-js", "netflix"},
                              {"callerid", callerId},
                              {"action_play_url", contentId},
                              {"__K_SPLASH_SCREEN", "LA_UI_DEFAULT"},
                              {"__LEGACY_LAUNCH__", "true"},
                              {"__K_RELOCATE_BELOW", "netflix"}},
                             appId);
    }
    // Marked before the type is matched, so an unknown launch type still leaves a trace mark.
    Mark(appId);
    for (const WebLaunchType& entry : kWebLaunches) {
        if (launchType == entry.launchType) {
            return entry.launch(appId.c_str(), payload.c_str(), callerId.c_str(), cb_launch_webapp, nullptr);
        }
    }
    VELT_LOGE("[CVELTInterfaceWrapper][launchApp] launchType error");
    return kUnknownLaunchType;
}

int CVELTActionManager::launchNativeApp(std::string appId, const Json::Value& bundle)
{
    VELTBundlePairs pairs;
    // A null bundle launches with no pairs; each value is converted to text with asString, so
    // numbers and booleans arrive as their text form.
    if (!bundle.isNull()) {
        for (const std::string& key : bundle.getMemberNames()) {
            pairs.emplace_back(key, bundle[key].asString());
        }
    }
    VELT_LOGI("bundle size is = %d", static_cast<int>(pairs.size()));
    for (const auto& pair : pairs) {
        VELT_LOGI("Key : %s", pair.first.c_str());
        VELT_LOGI("Value : %s", pair.second.c_str());
    }
    VELTBundlePtr b = VELTMakeBundle(pairs);
    Mark(appId);
    if (aul_launch_app(appId.c_str(), b.get()) < 0) {
        VELT_LOGE("[CVELTLaunchHelper][m_launchNativeApp] AUL launch failed");
        return -1;
    }
    return 0;
}

int CVELTActionManager::updateApp(std::string appId)
{
    was_app_id_s st;
    m_PrepareAppIdST(appId, 0, st);
    // The return only tells whether the request was accepted; progress and the final result arrive
    // later through m_update_app_cb.
    if (was_update_webapp(st, m_update_app_cb, nullptr) < 0) {
        VELT_LOGE("[CVELTActionManager][updateApp] update failed");
        return -1;
    }
    VELT_LOGI("update success");
    return 0;
}

int CVELTActionManager::uninstallApp(std::string appId)
{
    was_app_id_s st;
    m_PrepareAppIdST(appId, 0, st);
    int rc = was_uninstall_webapp(st, m_uninstall_app_cb, nullptr);
    VELT_LOGI("UninstallApp return value is %d", rc);
    if (rc < 0) {
        VELT_LOGE("uninstall failed");
        return -1;
    }
    VELT_LOGI("uninstall success");
    return 0;
}

int CVELTActionManager::moveStoreDetailPage(std::string appId)
{
    // Only the detail page adds the relocation and splash-screen pairs.
    return LaunchStore("detail", appId, "APPS Detail Page", true);
}

int CVELTActionManager::moveUpdatePage(std::string appId)
{
    return LaunchStore("mypage_update", appId, "APPS Update Page", false);
}

int CVELTActionManager::showInsufficientPopup(std::string appId)
{
    return LaunchStore("insufficient", appId, "APPS Insufficient Popup", false);
}

int CVELTActionManager::showConnectionGuide(std::string type)
{
    VELTBundlePairs pairs;
    // Any other type launches the guide with an empty bundle.
    if (type == "GAMEPAD") {
        pairs.emplace_back("deeplink", "inputdevice_usbgamepad_1");
    }
    VELTBundlePtr b = VELTMakeBundle(pairs);
    Mark("Connection GUIDE APP");
    if (aul_launch_app(kConnectionGuideAppId, b.get()) < 0) {
        VELT_LOGE("aul launch failed");
        return -1;
    }
    return 0;
}

void CVELTActionManager::cb_launch_webapp(const char* app_id, was_notify_event_e type, int progress, int result,
                                          void*)
{
    // A null app_id is logged as empty text; user_data is not used.
    VELT_LOGI("[CVELTLaunchHelper][cb_launch_webapp] app_id[%s], type[%d], progress[%d], result[%d]",
              app_id != nullptr ? app_id : "", static_cast<int>(type), progress, result);
}

void CVELTActionManager::m_uninstall_app_cb(const char* app_id, was_notify_event_e type, int progress, int result,
                                            void*)
{
    VELT_LOGI("[CVELTLaunchHelper][m_uninstall_app_cb] app_id[%s], type[%d], progress[%d], result[%d]",
              app_id != nullptr ? app_id : "", static_cast<int>(type), progress, result);
}

void CVELTActionManager::m_update_app_cb(const char* app_id, was_notify_event_e type, int progress, int result,
                                         void*)
{
    // Any exception while building or forwarding the event is logged here, so none leaves this
    // callback into the manager's thread.
    try {
        // Builds
        // {"id":"LaunchHelperCallback","rsp":{"app_id":...,"progress":...,"result":...,"eventType":...}},
        // the event type sent as its integer value.
        Json::Value event(Json::objectValue);
        event["id"] = "LaunchHelperCallback";
        Json::Value& rsp = event["rsp"];
        rsp["app_id"] = app_id != nullptr ? app_id : "";
        rsp["progress"] = progress;
        rsp["result"] = result;
        rsp["eventType"] = static_cast<int>(type);
        VELT_LOGI("[CVELTLaunchHelper]m_update_app_cb resultValue is %s", VELTStyledJson(event).c_str());
        CVELTEventForwarder::Forward(event);
    } catch (const std::exception& e) {
        VELT_LOGE("[CVELTLaunchHelper] m_update_app_cb Execption: %s", e.what());
    }
}

void CVELTActionManager::m_PrepareAppIdST(const std::string& appId, int type, was_app_id_s& st)
{
    // Zeroing first guarantees a terminator: strncpy copies at most sizeof(st.app_id) - 1 bytes,
    // so a longer id is cut to that length and still ends in NUL.
    std::memset(&st, 0, sizeof(st));
    st.type = type;
    std::strncpy(st.app_id, appId.c_str(), sizeof(st.app_id) - 1);
}
