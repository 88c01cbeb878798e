/*
 * Drives one web or native application launch from a single shared instance. A request is read and
 * checked, a deep-link payload is settled, and then either a native launch or the gating checks
 * and web launch run. When a check shows a login, update or terminate pop-up, the request stays in
 * the members and m_strAwaitedPopup names the reply expected. A later call carrying "popup" from
 * the pop-up bridge is matched against kPopupRules: the row records the button in m_kpi, clears
 * flags so the same pop-up is not shown again, and either reruns the launch stage, answers, or
 * uninstalls. Each CallAPI runs inside a VELTLaunchCall built on m_launchMutex, and m_finish
 * stamps appId and kpi on every result.
 */
#include "VELTLaunchHelper.h"
#include "VELTLaunchWait.h"

#include <screensaver.h>
#include <was.h>

#include <exception>

#include "VELTActionManager.h"
#include "VELTInterfaceWrapper.h"
#include "VELTJsonMember.h"
#include "VELTLaunchBundle.h"
#include "VELTLaunchResult.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTPlatformString.h"
#include "VELTUIManager.h"

// Set once, after the instance is fully built; see GetInstance.
std::atomic<CVELTLaunchHelper*> CVELTLaunchHelper::m_pVeltLaunchHelper{nullptr};
std::mutex CVELTLaunchHelper::m_instance_mutex;

namespace {

const char kDefaultCallerId[] = "org.vireo.rerivudo";
const char kAbnormalReply[] = "[QIX][qixLaunchBridge] Case is abnormal. Need to Check.";
const char kNoAppId[] = "[param error] please check parameters. appID must needed.";
const int kAnyButton = -1;

// What a pop-up reply does to the stored launch.
enum class Outcome { Continue, Answer, Uninstall };

// One row of the reply table. A reply matches a row when popup is equal and button is equal, or
// the row has kAnyButton. The first matching row decides the outcome.
struct PopupRule {
    const char* popup;
    int button;           // kAnyButton: every button
    const char* kpiKey;   // nullptr: the usage record stays
    // Up to two bool members that are set to false when the row applies; nullptr entries are
    // skipped.
    bool CVELTLaunchHelper::*clears[2];
    Outcome outcome;
    int result;  // for Outcome::Answer
    const char* desc;
};

// An UPDATE or LOGIN reply with a button other than 1 or 2, or an unknown pop-up name, matches no
// row. Such a reply gets kAbnormalReply.
const PopupRule kPopupRules[] = {
    {"UPDATE", 1, "update", {&CVELTLaunchHelper::m_bShowUpdatePopup, nullptr}, Outcome::Continue, 0, nullptr},
    {"UPDATE", 2, "update", {&CVELTLaunchHelper::m_bShowUpdatePopup, &CVELTLaunchHelper::m_bDoUpdate},
     Outcome::Continue, 0, nullptr},
    {"LOGIN", 1, "login", {&CVELTLaunchHelper::m_bShowLoginPopup, nullptr}, Outcome::Continue, 0, nullptr},
    {"LOGIN", 2, "login", {nullptr, nullptr}, Outcome::Answer, 4, "User Clicked Cancel Button on Login Popup"},
    {"CERTIFICATE", kAnyButton, nullptr, {nullptr, nullptr}, Outcome::Answer, 8,
     "User Clicked Ok Button on Certification Popup"},
    {"AUTHENTICATE", kAnyButton, nullptr, {nullptr, nullptr}, Outcome::Answer, 9,
     "User Clicked Ok Button on Authenticate Popup"},
    {"GAMEPAD", kAnyButton, nullptr, {nullptr, nullptr}, Outcome::Answer, 6,
     "User Clicked Cancel Button on Gamepad Popup"},
    {"TERMINATE", 1, nullptr, {nullptr, nullptr}, Outcome::Uninstall, 0, nullptr},
    {"TERMINATE", 2, nullptr, {nullptr, nullptr}, Outcome::Answer, 16, "User Clicked Cancel Button on Terminate Popup"},
    {"TIMEOUT", kAnyButton, nullptr, {nullptr, nullptr}, Outcome::Answer, 11, "Popup time has expired."},
    {"RETURN", kAnyButton, nullptr, {nullptr, nullptr}, Outcome::Answer, 12, "Popup was terminated by the user"},
};

const VELTResultRow kUninstallRows[] = {
    {0, 17, "App Uninstall Success"},
    {-1, -1, "[WAS][was_uninstall_webapp] was_uninstall_webapp failed"},
};

// Results that leave the pop-up application open: launched, or a pop-up just shown.
bool KeepsPopupOpen(int nResult)
{
    // 13 and 14 are the login and update pop-up results from the checks. The pop-up application
    // must stay up to send the reply.
    return nResult == 0 || nResult == 13 || nResult == 14;
}

// The reply a launch result waits for: the sign-in and update pop-ups it has
// shown, and the terminate pop-up that a service to uninstall is answered with.
const char* AwaitedReply(int nResult)
{
    // -2 is the need-to-uninstall result of m_checkLogic. Every other result leaves nothing
    // awaited, so a later Continue or Uninstall reply is refused.
    switch (nResult) {
    case 13:
        return "LOGIN";
    case 14:
        return "UPDATE";
    case -2:
        return "TERMINATE";
    default:
        return "";
    }
}

std::string StringArgument(const Json::Value& arguments, const char* key)
{
    std::string value;
    // The value stays empty unless getStringData fills it.
    getStringData(getMemberValue(arguments, key), &value);
    return value;
}

}  // namespace

CVELTLaunchHelper* CVELTLaunchHelper::GetInstance()
{
    VELT_LOGI("CVELTLaunchHelper::GetInstance() IN");
    // Fast path. This acquire load pairs with the release store below, so a non-null pointer
    // always points at a constructed instance.
    CVELTLaunchHelper* pInstance = m_pVeltLaunchHelper.load(std::memory_order_acquire);
    if (pInstance != nullptr) {
        return pInstance;
    }
    std::lock_guard<std::mutex> lock(m_instance_mutex);
    // Checked again under the lock, because another thread may have created the instance after the
    // first load. The mutex already orders this load, so relaxed is enough.
    pInstance = m_pVeltLaunchHelper.load(std::memory_order_relaxed);
    if (pInstance == nullptr) {
        VELT_LOGI("m_pVeltLaunchHelper == NULL");
        pInstance = new CVELTLaunchHelper;
        m_pVeltLaunchHelper.store(pInstance, std::memory_order_release);
    }
    return pInstance;
}

CVELTLaunchHelper::CVELTLaunchHelper()
    : m_kpi(Json::nullValue),
      m_nSelectedButton(0),
      m_bShowUpdatePopup(true),
      m_bShowLoginPopup(true),
      m_bDoUpdate(true)
{
    // The lookups run once, when the singleton is built. A failed lookup leaves an empty ID, which
    // m_makePayload never matches on the launch path, because m_readLaunchRequest rejects an empty
    // appId.
    AMAZON_APP_ID = m_GetAppIdByTitle("AmazonInstantVideo");
    NETFLIX_APP_ID = m_GetAppIdByTitle("Netflix");
    VELT_LOGI("AMAZON_APP_ID = %s", AMAZON_APP_ID.c_str());
    VELT_LOGI("NETFLIX_APP_ID = %s", NETFLIX_APP_ID.c_str());
}

std::string CVELTLaunchHelper::m_GetAppIdByTitle(std::string title)
{
    char* raw = nullptr;
    if (was_get_appid_by_runtitle(title.c_str(), &raw) != WAS_ERROR_NONE) {
        VELT_LOGE("[CVELTLaunchHelper] m_GetAppIdByRuntitle fail");
        return "";
    }
    VELTPlatformString appId(raw);
    // A null raw value gives an empty string.
    return appId ? appId.get() : "";
}

void CVELTLaunchHelper::m_init()
{
    // This runs for each new launch request but not for pop-up replies, so a reply continues with
    // the flags and kpi counts of the launch it answers.
    m_bShowUpdatePopup = true;
    m_bShowLoginPopup = true;
    m_bDoUpdate = true;
    m_strAwaitedPopup.clear();
    m_kpi = Json::Value(Json::objectValue);
    m_kpi["update"] = 0;
    m_kpi["login"] = 0;
    m_kpi["gamepad"] = 0;
    CVELTInterfaceWrapper wrapper;
    m_strLanguageCode = wrapper.getLanguageCode();
    // m_strCountryCode decides the KR rule in m_checkCertification.
    m_strCountryCode = wrapper.getCountryCode();
    VELT_LOGI("languageCode = %s, countryCode = %s", m_strLanguageCode.c_str(), m_strCountryCode.c_str());
}

Json::Value CVELTLaunchHelper::CallAPI(action& act)
{
    VELTLaunchCall call(*this, m_launchMutex);
    return m_callAPI(act);
}

Json::Value CVELTLaunchHelper::m_callAPI(action& act)
{
    // Only std::exception is turned into a -1 result; any other throw leaves CallAPI.
    try {
        // This is written into the caller's own request, so act keeps the id after the call.
        act.jsonRequest["id"] = "LaunchHelperCallback";
        const Json::Value& request = act.jsonRequest;
        std::string popup;
        getStringData(getMemberValue(request, "popup"), &popup);
        // A pop-up reply skips m_init and request reading, and acts on the launch state left by
        // the earlier call.
        if (!popup.empty()) {
            // A reply can uninstall the stored application: only the bridge that asked may answer.
            if (act.strCaller != VELT_POPUP_BRIDGE_APP_ID) {
                VELT_LOGE("[CVELTLaunchHelper] popup reply from [%s] refused", act.strCaller.c_str());
                return VELTLaunchResult(-1, kAbnormalReply);
            }
            return m_popupReply(request, popup);
        }
        VELTTraceMark("[BEGIN]VELT LaunchHelper");
        m_init();
        // Each stage returns 0 to go on; any other value is handed back as it is.
        Json::Value stop = m_readLaunchRequest(request);
        if (!VELTCheckPassed(stop)) {
            return stop;
        }
        stop = m_settlePayload();
        if (!VELTCheckPassed(stop)) {
            return stop;
        }
        return m_runLaunchStage();
    } catch (const std::exception& e) {
        VELT_LOGE("LaunchHelper CallAPI has error !!!");
        VELT_LOGE("%s", e.what());
        return VELTLaunchResult(-1, "[excption error] please try again.");
    }
}

Json::Value CVELTLaunchHelper::m_readLaunchRequest(const Json::Value& request)
{
    std::string launchType;
    // "func" wins over "launchType". If both are missing the type stays empty, which
    // m_settlePayload treats as not a deep link and m_runLaunchStage sends to m_checkLogic.
    getStringData(getMemberValue(request, "func"), &launchType);
    if (launchType.empty()) {
        getStringData(getMemberValue(request, "launchType"), &launchType);
    }
    m_strLaunchType = launchType;
    // The serial counts every launch request, including one that is rejected just below.
    ++m_nLaunchSerial;
    // A request without a "params" JSON value is read flat, with the arguments at its top level.
    if (!getJsonData(getMemberValue(request, "params"), &m_jsonArguments)) {
        VELT_LOGI("requestJson is OLD version!!! [%s]", VELTStyledJson(request).c_str());
        m_jsonArguments = request;
    }
    m_strAppId = StringArgument(m_jsonArguments, "appId");
    m_strContentId = StringArgument(m_jsonArguments, "contentId");
    m_strAmazonType = StringArgument(m_jsonArguments, "amazonType");
    m_strPayload = StringArgument(m_jsonArguments, "payload");
    // kDefaultCallerId is used only when callerId is absent or not a string.
    if (!getStringData(getMemberValue(m_jsonArguments, "callerId"), &m_strCallerId)) {
        m_strCallerId = kDefaultCallerId;
    }
    // Reply state left over from an earlier launch is cleared here.
    m_strPopup.clear();
    m_nSelectedButton = 0;
    // The fields are already stored at this point, so a rejected request still replaces the
    // earlier launch's values.
    if (m_strAppId.empty()) {
        VELT_LOGE("[CVELTLaunchHelper][CallAPI] m_LaunchApp fail, due to param error");
        return VELTLaunchResult(-1, kNoAppId);
    }
    return 0;
}

Json::Value CVELTLaunchHelper::m_settlePayload()
{
    // Only deep links need a payload, and exactly one of payload or contentId must be given. A
    // payload given directly is used as it is.
    if (m_strLaunchType != "deeplink") {
        return 0;
    }
    if (!m_strContentId.empty() && !m_strPayload.empty()) {
        return VELTLaunchResult(
            -1, "[param error][deeplink] please check parameters. please enter only one of the [payload,contentId].");
    }
    if (m_strContentId.empty() && m_strPayload.empty()) {
        return VELTLaunchResult(
            -1, "[param error][deeplink] please check parameters. contentsId or payload must needed for deeplink launch.");
    }
    if (!m_strPayload.empty()) {
        return 0;
    }
    if (m_strAppId == AMAZON_APP_ID && m_strAmazonType.empty()) {
        return VELTLaunchResult(
            -1, "[param error][deeplink] amazon must needed amazonType parameter.( amazonType : umd_movie, umd_show)");
    }
    // For example, NETFLIX_APP_ID with contentId "X" becomes "action_play_url&X".
    m_strPayload = m_makePayload(m_strAppId, m_strContentId, m_strAmazonType);
    return 0;
}

Json::Value CVELTLaunchHelper::m_runLaunchStage()
{
    VELT_LOGI("launchType = %s, appId = %s, callerId = %s, contentId = %s, amazonType = %s, payload = %s",
              m_strLaunchType.c_str(), m_strAppId.c_str(), m_strCallerId.c_str(), m_strContentId.c_str(),
              m_strAmazonType.c_str(), m_strPayload.c_str());
    // The screensaver timer is reset on every stage, including reruns after a pop-up reply.
    const int nRetSS = screensaver_reset();
    VELT_LOGI("nRetSS = %d", nRetSS);
    Json::Value result;
    if (m_strLaunchType == "native") {
        // A native launch passes the request's "bundle" member straight on and runs none of the
        // gating checks.
        result = m_launchNativeApp(m_strAppId, getMemberValue(m_jsonArguments, "bundle"));
    } else {
        result = m_checkLogic(m_strLaunchType, m_strAppId, m_strCallerId, m_strPayload, m_strContentId,
                              m_strAmazonType);
    }
    const int nResult = getMemberValue(result, "result").asInt();
    // This is set after every stage, so the next reply is checked against this result alone.
    m_strAwaitedPopup = AwaitedReply(nResult);
    return m_finish(result, !KeepsPopupOpen(nResult));
}

Json::Value CVELTLaunchHelper::m_finish(Json::Value result, bool bClosePopup)
{
    if (bClosePopup) {
        // exitpopup runs before the fields are added, and no field depends on it.
        exitpopup();
    }
    result["appId"] = m_strAppId;
    result["kpi"] = m_kpi;
    return result;
}

void CVELTLaunchHelper::exitpopup()
{
    CVELTUIManager().exitMessagePopup();
}

Json::Value CVELTLaunchHelper::m_popupReply(const Json::Value& request, const std::string& popup)
{
    VELT_LOGI("[CVELTLaunchHelper] Run Popup process");
    m_strPopup = popup;
    m_nSelectedButton = 0;
    // The button stays 0 when absent, and 0 matches only kAnyButton rows.
    getIntData(getMemberValue(request, "button"), &m_nSelectedButton);
    VELT_LOGI("popup = %s", m_strPopup.c_str());
    VELT_LOGI("nSelectedButton = %d", m_nSelectedButton);
    bool bContinue = false;
    Json::Value result = m_checkPopupLogic(m_strPopup, m_nSelectedButton, &bContinue);
    if (!bContinue) {
        return m_finish(result, true);
    }
    // Without m_init a reply keeps whatever appId is stored. An empty one means no launch request
    // has named an application, so there is nothing to rerun.
    if (m_strAppId.empty()) {
        // Nothing stored to continue: no launch request has named an application.
        VELT_LOGE("[CVELTLaunchHelper] no stored launch to continue");
        return m_finish(VELTLaunchResult(-1, kNoAppId), true);
    }
    // The rerun uses the flags the rule just cleared, so the pop-up that was answered is not shown
    // again.
    return m_runLaunchStage();
}

Json::Value CVELTLaunchHelper::m_checkPopupLogic(const std::string& popup, int button, bool* pContinue)
{
    *pContinue = false;
    // Every reply answers the pop-up that was up; a second one finds none.
    const std::string awaited = m_strAwaitedPopup;
    m_strAwaitedPopup.clear();
    for (const PopupRule& rule : kPopupRules) {
        // Rows for another pop-up, or for a different button, are passed over.
        if (popup != rule.popup || (rule.button != kAnyButton && rule.button != button)) {
            continue;
        }
        // A reply that continues the launch or uninstalls acts only on the
        // pop-up actually shown for the stored launch.
        if (rule.outcome != Outcome::Answer && popup != awaited) {
            VELT_LOGE("[CVELTLaunchHelper] reply %s/%d answers no %s pop-up shown for the stored launch",
                      popup.c_str(), button, popup.c_str());
            break;
        }
        if (rule.kpiKey != nullptr) {
            // kpi keeps the last button pressed, e.g. "update": 2.
            m_kpi[rule.kpiKey] = button;
        }
        for (bool CVELTLaunchHelper::*flag : rule.clears) {
            if (flag != nullptr) {
                // This pointer to member is applied to this instance.
                this->*flag = false;
            }
        }
        switch (rule.outcome) {
        case Outcome::Continue:
            *pContinue = true;
            return 0;
        case Outcome::Answer:
            return VELTLaunchResult(rule.result, rule.desc);
        case Outcome::Uninstall: {
            // The target is the stored m_strAppId, whose check returned -2 and started the wait
            // for TERMINATE. Only a 0 return shows the toast.
            const int rc = CVELTActionManager().uninstallApp(m_strAppId);
            if (rc == 0) {
                CVELTUIManager().showToastPopup();
            }
            return VELTMapResult(kUninstallRows, rc, kAbnormalReply);
        }
        }
    }
    // Reached when no row matches, or when a Continue or Uninstall reply finds its pop-up was not
    // the awaited one.
    return VELTLaunchResult(-1, kAbnormalReply);
}

VELTStoredLaunch CVELTLaunchHelper::m_saveLaunch() const
{
    // Copies the per-launch state, including the serial. AMAZON_APP_ID and NETFLIX_APP_ID are left
    // out.
    VELTStoredLaunch stored;
    stored.kpi = m_kpi;
    stored.strLaunchType = m_strLaunchType;
    stored.strAppId = m_strAppId;
    stored.strCallerId = m_strCallerId;
    stored.strContentId = m_strContentId;
    stored.strAmazonType = m_strAmazonType;
    stored.strPayload = m_strPayload;
    stored.strPopup = m_strPopup;
    stored.nSelectedButton = m_nSelectedButton;
    stored.bShowUpdatePopup = m_bShowUpdatePopup;
    stored.bShowLoginPopup = m_bShowLoginPopup;
    stored.bDoUpdate = m_bDoUpdate;
    stored.strLanguageCode = m_strLanguageCode;
    stored.strCountryCode = m_strCountryCode;
    stored.jsonArguments = m_jsonArguments;
    stored.strAwaitedPopup = m_strAwaitedPopup;
    stored.nSerial = m_nLaunchSerial;
    return stored;
}

void CVELTLaunchHelper::m_restoreLaunch(const VELTStoredLaunch& stored)
{
    // Writes back each field m_saveLaunch copies, awaited reply and serial included.
    m_kpi = stored.kpi;
    m_strLaunchType = stored.strLaunchType;
    m_strAppId = stored.strAppId;
    m_strCallerId = stored.strCallerId;
    m_strContentId = stored.strContentId;
    m_strAmazonType = stored.strAmazonType;
    m_strPayload = stored.strPayload;
    m_strPopup = stored.strPopup;
    m_nSelectedButton = stored.nSelectedButton;
    m_bShowUpdatePopup = stored.bShowUpdatePopup;
    m_bShowLoginPopup = stored.bShowLoginPopup;
    m_bDoUpdate = stored.bDoUpdate;
    m_strLanguageCode = stored.strLanguageCode;
    m_strCountryCode = stored.strCountryCode;
    m_jsonArguments = stored.jsonArguments;
    m_strAwaitedPopup = stored.strAwaitedPopup;
    m_nLaunchSerial = stored.nSerial;
}
