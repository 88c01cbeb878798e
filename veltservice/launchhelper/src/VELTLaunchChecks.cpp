// The gating checks that run before a web application is launched.
#include <system_info.h>
#include <vconf.h>

#include <chrono>
#include <thread>

#include "VELTActionManager.h"
#include "VELTInterfaceWrapper.h"
#include "VELTLaunchHelper.h"
#include "VELTLaunchResult.h"
#include "VELTLaunchWait.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTTVStatus.h"
#include "VELTUIManager.h"

namespace {

const int kAdultAgeLimit = 17;   // an age limit above this is adult-only
const int kCertifiedAgeKR = 19;  // certified accounts above this need no authentication

// Rows handed to VELTMapResult along with the code from runLoginProcess. Codes 2 and 1 carry
// result 0 and no text, which is the same form the update and game rows use for a pass.
const VELTResultRow kLoginRows[] = {
    {2, 0, nullptr},
    {1, 0, nullptr},
    {0, 5, "Login is required. login process is canceled by user."},
    {-1, -1, "[SSO][getSSOLoginState] getSSOLoginState error"},
    {-2, -1, "[SSO][sso_show] sso_show error"},
};

const VELTResultRow kGameTncRows[] = {
    {2, 0, nullptr},
    {1, 0, nullptr},
    {0, 10, "Game Tnc Agreed is required. Game Tnc Agree is canceled by user"},
    {-1, -1, "[SSO][sso_get_term_state] sso_get_term_state error"},
    {-2, -1, "[SSO][sso_show] sso_show error."},
};

const VELTResultRow kUpdateRows[] = {
    {0, 2, "Update was succeed"},
    {-1, -1, "[WAS][was_update_webapp] update is failed"},
};

// A field that is missing or not an integer reads as 0. So an absent flag means "not needed", and
// an absent age limit does not count as adult-only.
int RecordInt(const Json::Value& record, const char* key)
{
    const Json::Value& value = record[key];
    return value.isInt() ? value.asInt() : 0;
}

// Same rule for the size: a missing or non-unsigned value gives 0.
uint64_t RecordSize(const Json::Value& record)
{
    const Json::Value& value = record["app_size"];
    return value.isUInt64() ? value.asUInt64() : 0;
}

// Shows the named pop-up and returns the result that m_runLaunchStage reads. Results 13 and 14
// keep the pop-up application open and set the reply it waits for.
Json::Value ShowPopup(const char* popupName, int nResult, const char* desc)
{
    CVELTUIManager().showMessagePopup(popupName, "");
    return VELTLaunchResult(nResult, desc);
}

}  // namespace

// The checks run in a fixed order: installed, uninstall, sign-in, the extra sign-in before an
// update, update, game terms, then launch. The first check that does not pass ends the chain with
// its own result.
Json::Value CVELTLaunchHelper::m_checkLogic(std::string launchType, std::string appId, std::string callerId,
                                            std::string payload, std::string contentId, std::string amazonType)
{
    VELT_LOGI("[CVELTLaunchHelper][m_checkLogic] IN");
    const Json::Value record = CVELTInterfaceWrapper().checkInstalled(appId);
    VELT_LOGI("%s", VELTStyledJson(record).c_str());
    // -1 means the application is not installed, so the store detail page opens in place of a
    // launch.
    if (record.isInt() && record.asInt() == -1) {
        return m_moveDetailPage(appId);
    }
    if (!record.isObject()) {
        return VELTLaunchResult(-1, "[WAS][get_app_info] get_app_info Execption Occurred.");
    }
    VELT_LOGI("[CVELTLaunchHelper][m_checkLogic] App is installed");
    // For example, an age limit of 18 is adult-only and needs certification, while 17 is not.
    const bool bAdultOnly = RecordInt(record, "app_age_limit") > kAdultAgeLimit;
    const uint64_t nAppSize = RecordSize(record);
    VELT_LOGI("app title is = %s, appSize is %lld", record["app_title"].asString().c_str(),
              static_cast<long long>(nAppSize));
    // This is checked before sign-in, so no login is asked for an application that must go. Result
    // -2 makes m_runLaunchStage wait for a TERMINATE reply.
    if (RecordInt(record, "is_need_uninstall") == 1) {
        return VELTLaunchResult(-2, "Need to Uninstall App.");
    }
    Json::Value r = m_checkSigninProcess(RecordInt(record, "is_need_login") == 1, bAdultOnly);
    if (!VELTCheckPassed(r)) {
        return r;
    }
    // This is reached on the rerun after an UPDATE reply with button 1: the update pop-up flag is
    // cleared but the update is still wanted. Login is then forced whatever is_need_login says.
    if (!m_bShowUpdatePopup && m_bDoUpdate) {
        if (m_SkipCheckSSO()) {
            VELT_LOGI("Don't need check sso login!");
        } else {
            VELT_LOGI("Login Check Before Update");
            {
                // The wait object spans the one-second pause before the forced login.
                VELTLaunchWait wait(*this);
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            r = m_checkSigninProcess(true, bAdultOnly);
            if (!VELTCheckPassed(r)) {
                return r;
            }
        }
    }
    r = m_checkUpdate(RecordInt(record, "is_need_update") == 1, nAppSize);
    if (!VELTCheckPassed(r)) {
        return r;
    }
    // Only the value 2 marks a premium game. Every other value skips the terms check.
    r = m_checkGameTncAgree(RecordInt(record, "is_premium_game") == 2);
    if (!VELTCheckPassed(r)) {
        return r;
    }
    return m_launchApp(launchType, appId, callerId, payload, contentId, amazonType);
}

Json::Value CVELTLaunchHelper::m_checkSigninProcess(bool needLogin, bool adultOnly)
{
    if (needLogin) {
        Json::Value r = m_checkLogin();
        if (!VELTCheckPassed(r)) {
            return r;
        }
    }
    if (adultOnly) {
        Json::Value r = m_checkCertification();
        if (!VELTCheckPassed(r)) {
            return r;
        }
    }
    // 0 is returned when every step this launch needs has passed.
    return 0;
}

Json::Value CVELTLaunchHelper::m_checkLogin()
{
    CVELTInterfaceWrapper wrapper;
    // A logged-out user first gets the login pop-up (result 13). After a LOGIN reply with button 1
    // clears m_bShowLoginPopup, the rerun goes straight to runLoginProcess, as it also does for a
    // signed-in user.
    if (wrapper.getSSOLoginState() == 0 && m_bShowLoginPopup) {
        VELT_LOGI("login popup in");
        return ShowPopup("loginPopup", 13, "Display login popup.");
    }
    int rc = 0;
    {
        VELTLaunchWait wait(*this);
        rc = wrapper.runLoginProcess();
    }
    return VELTMapResult(kLoginRows, rc, "[m_checkLogin] Case is not normal. Need to Check.");
}

Json::Value CVELTLaunchHelper::m_checkCertification()
{
    Json::Value info;
    {
        VELTLaunchWait wait(*this);
        info = CVELTInterfaceWrapper().getIdentifyCurrentUserInfo();
    }
    // With JsonCpp a missing "result" reads as 0, which leads to the certification pop-up.
    const int nResult = info["result"].asInt();
    const int nAge = info["age"].asInt();
    VELT_LOGI("user_age is = %d, isCertificate val is = %d", nAge, nResult);
    switch (nResult) {
    case 0:
        VELT_LOGI("Need to Account Certificate.");
        return ShowPopup("certificationPopup", -1000, nullptr);
    case 1:
        // Example: a KR account aged 19 gets the authentication pop-up and one aged 20 passes.
        // Outside KR, a certified account passes at any age.
        if (nAge > kCertifiedAgeKR || m_strCountryCode != "KR") {
            VELT_LOGI("Already Certificated.");
            return 0;
        }
        return ShowPopup("authenticationPopup", -1000, nullptr);
    case -1:
        return VELTLaunchResult(-1, "[SSO][sso_identify_current_user_info] sso_identify_current_user_info error");
    default:
        return VELTLaunchResult(-1, "[m_checkCertification] Case is abnormal. Need to Check.");
    }
}

Json::Value CVELTLaunchHelper::m_checkUpdate(bool needUpdate, uint64_t appSize)
{
    if (!needUpdate) {
        return 0;
    }
    // The first pass shows the pop-up (result 14). UPDATE button 1 clears only this flag, so the
    // rerun updates. Button 2 also clears m_bDoUpdate, so the rerun skips the update and returns
    // 0.
    if (m_bShowUpdatePopup) {
        VELT_LOGI("[CVELTLaunchHelper][m_checkUpdate] Displayed Update Popup");
        return ShowPopup("updatePopup", 14, "Display update popup.");
    }
    if (!m_bDoUpdate) {
        return 0;
    }
    CVELTInterfaceWrapper wrapper;
    uint64_t nFree = 0;
    uint64_t nTotal = 0;
    uint64_t nUsed = 0;
    // Anything other than 1 counts as failing to read the storage figures.
    if (wrapper.getMemoryStatus(&nFree, &nTotal, &nUsed) != 1) {
        return VELTLaunchResult(-1, "[WAS][GetDirUsage] fail to check memory status");
    }
    CVELTActionManager actions;
    // Any value other than 1 means the update does not fit. The user gets the insufficient-storage
    // pop-up and result 3.
    if (wrapper.isUpdatable(appSize, nFree, nTotal, nUsed) != 1) {
        actions.showInsufficientPopup(m_strAppId);
        return VELTLaunchResult(3, "Not enough storage for update");
    }
    const int rc = actions.updateApp(m_strAppId);
    VELT_LOGI("update ret val is %d", rc);
    return VELTMapResult(kUpdateRows, rc, "[m_moveDetailPage] Case is abnormal. Need to Check.");
}

Json::Value CVELTLaunchHelper::m_checkGameTncAgree(bool premiumGame)
{
    if (!premiumGame) {
        return 0;
    }
    int rc = 0;
    {
        VELTLaunchWait wait(*this);
        rc = CVELTInterfaceWrapper().runGameTncAgreeProcess();
    }
    return VELTMapResult(kGameTncRows, rc, "[m_checkGameTncAgree] Case is abnormal. Need to Check.");
}

bool CVELTLaunchHelper::m_SkipCheckSSO()
{
    // Any one of the three conditions skips the sign-in before an update. A failed vconf or
    // system_info read counts as not set.
    const std::string country = CVELTTVStatus::GetInstance()->GetCountry();
    VELT_LOGI("countryCode = %s", country.c_str());
    if (country == "CN") {
        return true;
    }
    int nHotel = 0;
    if (vconf_get_bool("memory/ephotel/hotelmenu/hotelfactorymode", &nHotel) == VCONF_OK) {
        VELT_LOGI("val = %d", nHotel);
        if (nHotel == 1) {
            return true;
        }
    }
    bool bB2B = false;
    if (system_info_get_custom_bool("com.zelmora/fetureconf/product.b2b_option_support", &bB2B) ==
        SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGI("IsB2BSupport = %d", bB2B ? 1 : 0);
        if (bB2B) {
            return true;
        }
    }
    return false;
}
