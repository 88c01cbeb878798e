/*
 * Wraps the sign-in service, the web-application manager's record lookup, storage statistics and
 * system settings in blocking calls that answer plain numbers or JSON. A screen run shows the
 * screen, then polls once a second until its callback sets the flow's atomic flag or a bound read
 * from vconf runs out, and then reads the state again. g_ssoFlowMutex lets only one screen or
 * identity query run at a time. Each identity query is tagged with a serial passed as user_data,
 * and its callback stores the certification and age only while that serial is still awaited,
 * setting m_bUserInfoChecked last. Storage figures keep a fixed reserve out of free space.
 */
#include "VELTInterfaceWrapper.h"

#include <sys/statvfs.h>
#include <system_settings.h>
#include <tzplatform_config.h>
#include <vconf.h>
#include <was.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <thread>

#include "VELTAppRecord.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"

std::atomic<bool> m_bLoginOver{false};
std::atomic<bool> m_bGameTncOver{false};
std::atomic<bool> m_bUserInfoChecked{false};
// -1 until an identity answer arrives; each query resets this, m_age and m_bUserInfoChecked.
std::atomic<int32_t> m_certificateResult{-1};
std::atomic<int32_t> m_age{0};

namespace {

// One sign-in service flow (a screen or the identity query) at a time: the
// service shows one screen, and the globals above hold one answer.
std::mutex g_ssoFlowMutex;
// The identity query whose answer is awaited (0: none), so that an answer
// arriving after its wait ended is not taken for the next user's.
std::mutex g_identityMutex;
// Pre-incremented per query, so the first serial is 1 and 0 stays free to mean none awaited.
uintptr_t g_nLastIdentityQuery = 0;
uintptr_t g_nIdentityQuery = 0;

const char kServiceId[] = "org.vireo.rerivudo";
const char kGameTerms[] = "user_game_tc";
// A screen the user never closes reports nothing; the wait gives up after this.
const char kWaitSecondsKey[] = "db/velt/launch/signin_wait_seconds";
// Used when the vconf key is unreadable or holds 0 or less.
const int kDefaultWaitSeconds = 300;
// Identity answers are awaited for at most this many one-second sleeps.
const int kIdentityWaitSeconds = 5;
const uint64_t kStorageReserve = 73400320;  // 70 MiB kept free for the system
// Birthdays are expected as YYYYMMDD.
const size_t kBirthdayDigits = 8;

void SleepOneSecond()
{
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// ReadLoginState and ReadGameTermState share the int(*)(int*) shape that ScreenFlow::readState
// needs; a state of 1 means signed in or agreed.
int ReadLoginState(int* state)
{
    return sso_get_login_state(state);
}

int ReadGameTermState(int* state)
{
    return sso_get_term_state(kGameTerms, state);
}

// One sign-in service screen: show it unless already done, wait for it to
// close, then read the state again.
struct ScreenFlow {
    int (*readState)(int*);
    int screen;
    sso_show_cb callback;
    std::atomic<bool>* pOver;
    const char* waitText;
    const char* alreadyText;
    const char* doneText;
    const char* canceledText;
};

int WaitBoundSeconds()
{
    int nSeconds = 0;
    if (vconf_get_int(kWaitSecondsKey, &nSeconds) != VCONF_OK || nSeconds <= 0) {
        return kDefaultWaitSeconds;
    }
    return nSeconds;
}

// True when the screen closed; false when the bound ran out first.
bool WaitForScreen(const ScreenFlow& flow)
{
    const int nBound = WaitBoundSeconds();
    // The flag is checked before each sleep and before the bound, so with a bound of 2 it sleeps
    // twice and still sees a flag set during the second sleep.
    for (int nWaited = 0; !flow.pOver->load(); ++nWaited) {
        if (nWaited >= nBound) {
            VELT_LOGE("%s : no answer after %d seconds, taken as closed", flow.waitText, nWaited);
            return false;
        }
        VELT_LOGI("%s : %d second", flow.waitText, nWaited);
        SleepOneSecond();
    }
    return true;
}

int RunScreen(const ScreenFlow& flow)
{
    // Held across the whole wait, so a second caller blocks for up to the full bound.
    std::lock_guard<std::mutex> flowLock(g_ssoFlowMutex);
    int nState = 0;
    if (flow.readState(&nState) != SSO_ERROR_NONE) {
        VELT_LOGE("fail to read the state");
        return -1;
    }
    if (nState == 1) {
        VELT_LOGI("%s", flow.alreadyText);
        return 1;
    }
    // Cleared before sso_show, so a flag left true by an earlier screen cannot end this wait at
    // once, and a callback arriving right after the show is not lost.
    flow.pOver->store(false);
    if (sso_show(flow.screen, 0, kServiceId, flow.callback, nullptr) != SSO_ERROR_NONE) {
        VELT_LOGE("sso_show failed");
        return -2;
    }
    // A timeout answers 0 without reading the state again.
    if (!WaitForScreen(flow)) {
        VELT_LOGE("%s", flow.canceledText);
        return 0;
    }
    // The callback only says the screen closed, not how; the state read again decides: 1 gives 2,
    // anything else 0.
    if (flow.readState(&nState) != SSO_ERROR_NONE) {
        VELT_LOGE("fail to read the state");
        return -1;
    }
    if (nState == 1) {
        VELT_LOGI("%s", flow.doneText);
        return 2;
    }
    VELT_LOGI("%s", flow.canceledText);
    return 0;
}

void ScreenClosed(const char* name, std::atomic<bool>* pOver, int result, sso_popup_state state)
{
    VELT_LOGI("[%s] result = %d, state = %d", name, result, static_cast<int>(state));
    // Callbacks reporting SSO_POPUP_STATE_SHOWING do not end the wait; any other state does.
    if (state != SSO_POPUP_STATE_SHOWING) {
        pOver->store(true);
    }
}

std::string SettingString(int key, const char* failText)
{
    const VELTPlatformText value = VELTReadSettingsString(static_cast<system_settings_key_e>(key));
    if (!value.bPresent) {
        VELT_LOGE("%s", failText);
        // Callers get the text "error", not an empty string, when the setting is absent.
        return "error";
    }
    return value.strValue;
}

bool IsEightDigits(const char* text)
{
    // Bounded by 9, so at most nine bytes are read; "20000101" passes, and a ninth character makes
    // the length 9 and fails.
    if (strnlen(text, kBirthdayDigits + 1) != kBirthdayDigits) {
        return false;
    }
    for (size_t i = 0; i < kBirthdayDigits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Reads count decimal digits from position from, with no checking, so callers pass only text
// IsEightDigits accepted: "20000101" from 4 count 2 gives 1.
int Digits(const char* text, size_t from, size_t count)
{
    int nValue = 0;
    for (size_t i = from; i < from + count; ++i) {
        nValue = nValue * 10 + (text[i] - '0');
    }
    return nValue;
}

const ScreenFlow kLoginFlow = {ReadLoginState,
                               SSO_SCREEN_SIGN_IN,
                               CVELTInterfaceWrapper::m_sso_show_cb,
                               &m_bLoginOver,
                               "Waiting for User SSO Login",
                               "already login",
                               "login successfully",
                               "login canceled"};

const ScreenFlow kGameTncFlow = {ReadGameTermState,
                                 SSO_SCREEN_GAME_TERMS,
                                 CVELTInterfaceWrapper::m_sso_show_term_cb,
                                 &m_bGameTncOver,
                                 "Waiting for User GameTnc Agree",
                                 "already agreed game tnc",
                                 "game tnc agreed successfully",
                                 "game tnc agree canceled"};

}  // namespace

bool GetDirUsage(const char* path, uint64_t& free, uint64_t& total)
{
    struct statvfs stat;
    if (path == nullptr || statvfs(path, &stat) != 0) {
        return false;
    }
    // Example: 4096-byte blocks with 20000 free give 81920000 bytes, reported free 81920000 -
    // 73400320 = 8519680; free space at or below the reserve reports 0.
    const uint64_t nBlockSize = stat.f_bsize;
    total = nBlockSize * stat.f_blocks;
    const uint64_t nFree = nBlockSize * stat.f_bfree;
    free = nFree > kStorageReserve ? nFree - kStorageReserve : 0;
    return true;
}

Json::Value CVELTInterfaceWrapper::checkInstalled(std::string appId)
{
    try {
        was_app_info_s info;
        // Zeroed first, so fields the lookup leaves untouched read as empty text or 0.
        std::memset(&info, 0, sizeof(info));
        int nRet = was_get_app_info(appId.c_str(), &info);
        VELT_LOGI("[ret = %d]", nRet);
        if (nRet != WAS_ERROR_NONE) {
            VELT_LOGI("installation required");
            // Any lookup failure, not only a missing application, answers -1.
            return -1;
        }
        return VELTAppRecordToJson(info);
    } catch (const std::exception& e) {
        VELT_LOGE("was_get_app_info exception: %s", e.what());
        // -2 only when reading or converting the record throws.
        return -2;
    }
}

int CVELTInterfaceWrapper::getSSOLoginState()
{
    int nState = 0;
    int nRet = sso_get_login_state(&nState);
    VELT_LOGI("m_sso_get_login_state resultValue is %d", nRet);
    if (nRet != SSO_ERROR_NONE) {
        return -1;
    }
    VELT_LOGI("nState value is [%d]", nState);
    // The raw state, or -1 when it could not be read.
    return nState;
}

int CVELTInterfaceWrapper::runLoginProcess()
{
    return RunScreen(kLoginFlow);
}

int CVELTInterfaceWrapper::checkGameTncAgreed()
{
    int nState = 0;
    if (ReadGameTermState(&nState) != SSO_ERROR_NONE) {
        return -1;
    }
    return nState;
}

int CVELTInterfaceWrapper::runGameTncAgreeProcess()
{
    return RunScreen(kGameTncFlow);
}

Json::Value CVELTInterfaceWrapper::getIdentifyCurrentUserInfo()
{
    // Takes the same lock as the screens, so the query waits for a running screen to finish.
    std::lock_guard<std::mutex> flowLock(g_ssoFlowMutex);
    uintptr_t nQuery = 0;
    {
        // Asked afresh every time: nothing of an earlier answer may stand in for this one.
        std::lock_guard<std::mutex> lock(g_identityMutex);
        nQuery = ++g_nLastIdentityQuery;
        g_nIdentityQuery = nQuery;
        m_bUserInfoChecked.store(false);
        m_certificateResult.store(-1);
        m_age.store(0);
    }
    Json::Value info(Json::objectValue);
    // The serial travels as user_data and the callback compares it with g_nIdentityQuery.
    if (sso_identify_current_user_info(m_sso_identify_user_info_cb, reinterpret_cast<void*>(nQuery)) !=
        SSO_ERROR_NONE) {
        VELT_LOGE("[WASSSOApi] sso_identify_current_user_info fail");
        std::lock_guard<std::mutex> lock(g_identityMutex);
        // No longer awaited, so a callback for this failed request is ignored.
        g_nIdentityQuery = 0;
        info["result"] = -1;
        return info;
    }
    // The flag is checked only after each sleep, so even an immediate answer costs one second, and
    // at most five pass.
    for (int i = 0; i < kIdentityWaitSeconds; ++i) {
        SleepOneSecond();
        if (m_bUserInfoChecked.load()) {
            break;
        }
    }
    std::lock_guard<std::mutex> lock(g_identityMutex);
    g_nIdentityQuery = 0;  // a later answer is ignored
    // A timeout answers result 0 and age 0, as a missing birthday would.
    if (!m_bUserInfoChecked.load()) {
        VELT_LOGE("no identity answer within %d seconds: taken as not certified", kIdentityWaitSeconds);
        info["result"] = 0;
        info["age"] = 0;
        return info;
    }
    m_bUserInfoChecked.store(false);
    info["result"] = m_certificateResult.load();
    info["age"] = m_age.load();
    return info;
}

int CVELTInterfaceWrapper::getMemoryStatus(uint64_t* free, uint64_t* total, uint64_t* used)
{
    const char* resolved = tzplatform_mkpath(TZ_USER_HOME, "apps_rw");
    const std::string path = resolved != nullptr ? resolved : "";
    VELT_LOGI("DIR = %s", path.c_str());
    uint64_t nFree = 0;
    uint64_t nTotal = 0;
    if (path.empty() || !GetDirUsage(path.c_str(), nFree, nTotal)) {
        return -1;
    }
    *free = nFree;
    *total = nTotal;
    *used = nTotal - nFree;
    VELT_LOGI("freeSize: %llu, totalSize: %llu", static_cast<unsigned long long>(nFree),
              static_cast<unsigned long long>(nTotal));
    // 1 on success, -1 when the path is unresolved or statvfs fails.
    return 1;
}

int CVELTInterfaceWrapper::isUpdatable(uint64_t appSize, uint64_t free, uint64_t total, uint64_t used)
{
    VELT_LOGI("appSize = %llu, free = %llu, total = %llu, used = %llu", static_cast<unsigned long long>(appSize),
              static_cast<unsigned long long>(free), static_cast<unsigned long long>(total),
              static_cast<unsigned long long>(used));
    VELT_LOGI("appSize + Usedmemory = %lld", static_cast<long long>(appSize + used));
    // Only appSize below free passes: with free 100, size 99 gives 1 while 100 gives -1.
    return appSize < free ? 1 : -1;
}

int CVELTInterfaceWrapper::m_calculateAge(int day, int month, int year)
{
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    const int nMonth = local.tm_mon + 1;
    int nAge = local.tm_year + 1900 - year;
    // Subtracts a year while this year's birthday is still to come: born in month 6, checked in
    // month 5 of the twentieth year after, gives 19.
    if (nMonth < month || (nMonth == month && local.tm_mday < day)) {
        --nAge;
    }
    // Also stored in the global m_age, which the identity query reads.
    m_age.store(nAge);
    return nAge;
}

std::string CVELTInterfaceWrapper::getCountryCode()
{
    return SettingString(SYSTEM_SETTINGS_KEY_COUNTRY_CODE, "fail to get getCountryCode");
}

std::string CVELTInterfaceWrapper::getLanguageCode()
{
    return SettingString(SYSTEM_SETTINGS_KEY_LOCALE_LANGUAGE, "fail to get getLanguageCode");
}

void CVELTInterfaceWrapper::m_sso_show_cb(void*, int result, sso_popup_state state)
{
    ScreenClosed("m_sso_show_cb", &m_bLoginOver, result, state);
}

void CVELTInterfaceWrapper::m_sso_show_term_cb(void*, int result, sso_popup_state state)
{
    ScreenClosed("m_sso_show_term_cb", &m_bGameTncOver, result, state);
}

void CVELTInterfaceWrapper::m_sso_identify_user_info_cb(void* user_data, int result, char* birthday, char*)
{
    VELT_LOGI("[m_sso_identify_user_info_cb] result = %d", result);
    std::lock_guard<std::mutex> lock(g_identityMutex);
    // Answers to a query whose wait ended, or whose serial differs, are dropped so they cannot
    // stand for the current one.
    if (g_nIdentityQuery == 0 || reinterpret_cast<uintptr_t>(user_data) != g_nIdentityQuery) {
        VELT_LOGE("[m_sso_identify_user_info_cb] answer to an identity query no longer awaited: ignored");
        return;
    }
    // Empty or malformed birthdays report not certified, and m_age keeps the 0 the query set.
    if (birthday == nullptr || birthday[0] == '\0') {
        VELT_LOGI("[m_sso_identify_user_info_cb] birthday is empty");
        m_certificateResult.store(0);
    } else if (!IsEightDigits(birthday)) {
        VELT_LOGE("[m_sso_identify_user_info_cb] birthday is not YYYYMMDD");
        m_certificateResult.store(0);
    } else {
        const int nYear = Digits(birthday, 0, 4);
        const int nMonth = Digits(birthday, 4, 2);
        const int nDay = Digits(birthday, 6, 2);
        VELT_LOGI("year = %d", nYear);
        VELT_LOGI("month = %d", nMonth);
        VELT_LOGI("day = %d", nDay);
        // A temporary wrapper only to reach m_calculateAge, which stores the age in m_age.
        CVELTInterfaceWrapper().m_calculateAge(nDay, nMonth, nYear);
        m_certificateResult.store(1);
    }
    VELT_LOGI("age = %d", m_age.load());
    // Last, so the waiter that sees the flag also sees the answer.
    m_bUserInfoChecked.store(true);
}
