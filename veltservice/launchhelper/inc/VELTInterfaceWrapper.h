// Sign-in screens, the installed-application record, storage and locale behind
// small synchronous calls. Calls: the launch helper's thread; they block while a
// screen is up, polling once a second. Callbacks: the sign-in service's threads;
// they only set the atomic globals below.
#ifndef VELT_LAUNCHHELPER_INTERFACE_WRAPPER_H
#define VELT_LAUNCHHELPER_INTERFACE_WRAPPER_H

#include "VELTExport.h"

#include <json/json.h>
#include <sso.h>

#include <atomic>
#include <cstdint>
#include <string>

VELT_API extern std::atomic<bool> m_bLoginOver;
VELT_API extern std::atomic<bool> m_bGameTncOver;
VELT_API extern std::atomic<bool> m_bUserInfoChecked;
VELT_API extern std::atomic<int32_t> m_certificateResult;
VELT_API extern std::atomic<int32_t> m_age;

VELT_API bool GetDirUsage(const char* path, uint64_t& free, uint64_t& total);

class VELT_API CVELTInterfaceWrapper {
public:
    CVELTInterfaceWrapper() {}

    // The record; -1 not installed; -2 the database failed.
    Json::Value checkInstalled(std::string appId);
    int getSSOLoginState();
    // 1 already signed in, 2 signed in on the screen, 0 not, -1 state error, -2 no screen.
    int runLoginProcess();
    int checkGameTncAgreed();
    // 1 already agreed, 2 agreed on the screen, 0 not, -1 state error, -2 no screen.
    int runGameTncAgreeProcess();
    Json::Value getIdentifyCurrentUserInfo();
    int getMemoryStatus(uint64_t* free, uint64_t* total, uint64_t* used);
    int isUpdatable(uint64_t appSize, uint64_t free, uint64_t total, uint64_t used);
    int m_calculateAge(int day, int month, int year);
    std::string getCountryCode();
    std::string getLanguageCode();

    static void m_sso_show_cb(void* user_data, int result, sso_popup_state state);
    static void m_sso_show_term_cb(void* user_data, int result, sso_popup_state state);
    static void m_sso_identify_user_info_cb(void* user_data, int result, char* birthday, char* identify_url);
};

#endif
