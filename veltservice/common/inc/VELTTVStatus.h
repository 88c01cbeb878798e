// The library's read-only view of the TV's identity and settings, and of the
// operator configuration the content-server client keeps. Getters: any thread;
// the operator configuration is guarded by m_mutex, also against its reload on
// the settings store's notification thread.
#ifndef VELT_COMMON_TV_STATUS_H
#define VELT_COMMON_TV_STATUS_H

#include "VELTExport.h"

#include <json/json.h>
#include <vconf.h>

#include <mutex>
#include <string>

#include "VELTSingleton.h"

class VELT_API CVELTTVStatus : public CVELTSingleton<CVELTTVStatus> {
    friend class CVELTSingleton<CVELTTVStatus>;

public:
    virtual ~CVELTTVStatus();

    bool GetMBRSupport();
    int GetProductType();
    std::string GetDisclaimeragrees();
    int GetDefaultdisclaimeragree();
    std::string GetIs_ipcontrol();
    std::string GetSelected_mvpd();
    std::string GetVclineid();
    std::string GetFirmcode();
    std::string GetModelid();
    std::string GetPSID();
    std::string GetZipcode();
    std::string GetCountry();
    std::string GetLang();
    std::string GetAcceptLang();
    std::string GetBrisenaVersion();
    std::string GetUTCTimeStr(const char* format);
    std::string GetLocalTimeStr(const char* format);
    std::string GetTimeOffset();
    bool IsMBRSource();
    int getSource();
    std::string GetHeadend();
    std::string GetDeviceType();
    std::string GetLineup();
    void InitMSOAPI();

    // Formats a UTC offset in seconds as "+HHMM" / "-HHMM".
    VELT_LOCAL static std::string FormatTimeOffset(long nOffsetSeconds);

    static void m_SystemKeyCB(keynode_t* keynode, void* userdata);

private:
    CVELTTVStatus();

    void m_GetRemoteContentMSOAPI();
    void m_RegisterKeyChange();
    // A string member of the operator configuration, or empty.
    VELT_LOCAL std::string m_ConfigString(const char* strMember, const char* strLogName);

    Json::Value m_RemoteContentConfig;
    std::mutex m_mutex;
};

#endif
