/*
 * Answers questions about the TV's state: device facts read from the settings store and system
 * information on each call, clock and time-zone text, and operator-configuration values taken from
 * a cached copy. The constructor fetches the configuration once and registers m_SystemKeyCB on
 * kVELTOperatorConfigKey, so each change of that key refetches it through GetInstance(). m_mutex
 * guards m_RemoteContentConfig between that refresh and its readers (getSource, m_ConfigString,
 * GetLineup). While nothing is cached, those readers give -1 or empty text.
 */
#include "VELTTVStatus.h"

#include <BCAPI.h>
#include <system_info.h>
#include <system_settings.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "VELTJsonMember.h"
#include "VELTOperatorConfig.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"
#include "VELTReceiveType.h"
#include "VELTSettingsChange.h"

namespace {

const char kLanguageKey[] = "db/menu_widget/language";
const char kMbrSupportKey[] = "com.zelmora/featureconf/mbr_support";
const char kProductTypeKey[] = "com.zelmora/featureconf/product.product_type";
// Size of the buffer FormatTime hands to strftime, terminator included.
const size_t kTimeTextBytes = 128;

// A settings-store string; empty (with the usual log line) when absent.
std::string ReadVconfString(const char* strKey)
{
    const VELTPlatformText value = VELTReadVconfString(strKey);
    if (!value.bPresent) {
        // strValue is returned either way; VELTPlatformText leaves it empty when absent.
        VELT_LOGE("retStr is NULL!!");
    }
    return value.strValue;
}

std::string ReadSettingsString(system_settings_key_e eKey)
{
    // A failed read gives empty text, with no log here.
    return VELTReadSettingsString(eKey).strValue;
}

std::string FormatTime(const char* format, bool bUtc)
{
    time_t now = time(nullptr);
    struct tm parts;
    if (bUtc) {
        // The reentrant forms fill the local struct, so concurrent calls share no static result.
        gmtime_r(&now, &parts);
    } else {
        localtime_r(&now, &parts);
    }
    char buffer[kTimeTextBytes] = {0};
    // A null format gives an empty string, since the buffer starts zeroed.
    if (format != nullptr) {
        strftime(buffer, sizeof(buffer), format, &parts);
    }
    return buffer;
}

}  // namespace

CVELTTVStatus::CVELTTVStatus()
{
    VELT_LOGI("CVELTTVStatus::CVELTTVStatus IN");
    // The fetch runs before the callback is registered.
    m_GetRemoteContentMSOAPI();
    m_RegisterKeyChange();
    VELT_LOGI("CVELTTVStatus::CVELTTVStatus OUT");
}

CVELTTVStatus::~CVELTTVStatus()
{
    VELT_LOGI("CVELTTVStatus::~CVELTTVStatus");
}

void CVELTTVStatus::m_RegisterKeyChange()
{
    // No user data is passed; the callback reaches the object through GetInstance() instead.
    int nRet = vconf_notify_key_changed(kVELTOperatorConfigKey, m_SystemKeyCB, nullptr);
    VELT_LOGI("vconf_notify_key_changed(%s) ret = %d", kVELTOperatorConfigKey, nRet);
}

void CVELTTVStatus::m_GetRemoteContentMSOAPI()
{
    // The lock is held across the whole operator call, so readers wait until the new configuration
    // is in place.
    std::lock_guard<std::mutex> lock(m_mutex);
    VELTOperatorLogs logs;
    logs.szNoObject = "GetRemoteContentMSOAPI is NULL !!";
    logs.szRequest = "[m_GetRemoteContentMSOAPI]param FastWriter = %s";
    // The answer text decides, not the call's flag.
    const VELTOperatorAnswer answer = VELTAskOperator(EVELTOperatorCall::Configuration, EVELTRequestStyle::OneLine, logs);
    // Without the operator object the cached configuration stays as it was.
    if (!answer.bObject) {
        return;
    }
    VELT_LOGI("[m_GetRemoteContentMSOAPI]strResult = %s", answer.strResult.c_str());
    Json::Value config;
    // When getJsonData rejects the "config" value, the previous copy also stays in place.
    if (!getJsonData(VELTOperatorConfigOf(answer.strResult), &config)) {
        VELT_LOGI("get RemoteContentConfig error");
        return;
    }
    m_RemoteContentConfig = config;
}

void CVELTTVStatus::m_SystemKeyCB(keynode_t* keynode, void* userdata)
{
    // The name is only checked and logged; a notification for any key refetches.
    if (VELTChangedKeyName(keynode, "vconf key change callback error!, please check vconf mode", "keyname is NULL",
                           true) == nullptr) {
        return;
    }
    // The refetch runs on the settings store's notification thread and takes m_mutex there.
    GetInstance()->m_GetRemoteContentMSOAPI();
}

void CVELTTVStatus::InitMSOAPI()
{
    VELT_LOGI("CVELTTVStatus::InitMSOAPI IN");
    m_GetRemoteContentMSOAPI();
    VELT_LOGI("CVELTTVStatus::InitMSOAPI OUT");
}

bool CVELTTVStatus::GetMBRSupport()
{
    bool bSupport = false;
    int nRet = system_info_get_custom_bool(kMbrSupportKey, &bSupport);
    if (nRet != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("get data error: ret = %d", nRet);
        // A failed read counts as supported.
        return true;
    }
    VELT_LOGI("strMBRSupport = [%d]", bSupport ? 1 : 0);
    return bSupport;
}

int CVELTTVStatus::GetProductType()
{
    int nType = 0;
    int nRet = system_info_get_custom_int(kProductTypeKey, &nType);
    if (nRet != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("get data error: ret = %d", nRet);
        // A failed read gives product type 1.
        return 1;
    }
    VELT_LOGI("nProductType = [%d]", nType);
    return nType;
}

std::string CVELTTVStatus::GetDisclaimeragrees()
{
    std::string strResult = ReadSettingsString(SYSTEM_SETTINGS_KEY_DISCLAIMER_AGREES);
    VELT_LOGI("GetDisclaimeragrees strResult = %s", strResult.c_str());
    return strResult;
}

int CVELTTVStatus::GetDefaultdisclaimeragree()
{
    int nValue = 0;
    if (system_settings_get_value_int(SYSTEM_SETTINGS_KEY_DEFAULT_DISCLAIMER_AGREE, &nValue) !=
        SYSTEM_SETTINGS_ERROR_NONE) {
        nValue = 0;  // unknown counts as not agreed: no identity header is sent
    }
    VELT_LOGI("GetDefaultdisclaimeragree key_value = %d", nValue);
    return nValue;
}

std::string CVELTTVStatus::GetIs_ipcontrol()
{
    std::string strResult = ReadSettingsString(SYSTEM_SETTINGS_KEY_IP_CONTROL);
    VELT_LOGI("GetIs_ipcontrol strResult = %s", strResult.c_str());
    return strResult;
}

std::string CVELTTVStatus::GetSelected_mvpd()
{
    std::string strResult = ReadSettingsString(SYSTEM_SETTINGS_KEY_SELECTED_MVPD);
    VELT_LOGI("GetSelected_mvpd strResult = %s", strResult.c_str());
    return strResult;
}

std::string CVELTTVStatus::GetVclineid()
{
    const VELTPlatformText value = VELTReadInfoString(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM);
    if (!value.bPresent) {
        VELT_LOGE("get data error: ret = %d", value.nRet);
        // The failure logs the platform's result code and gives empty text.
        return std::string();
    }
    VELT_LOGI("strVclineid = [%s]", value.strValue.c_str());
    return value.strValue;
}

std::string CVELTTVStatus::GetFirmcode()
{
    // An absent key gives empty text after the error log in ReadVconfString.
    std::string strValue = ReadVconfString("db/comss/korvalenversion");
    VELT_LOGI("strFirmcode = [%s]", strValue.c_str());
    return strValue;
}

std::string CVELTTVStatus::GetModelid()
{
    std::string strValue = ReadVconfString("db/comss/modelid");
    VELT_LOGI("strModelid = [%s]", strValue.c_str());
    return strValue;
}

std::string CVELTTVStatus::GetPSID()
{
    std::string strValue = ReadVconfString("db/adagent/psid");
    VELT_LOGI("psidstr = [<%zu bytes>]", strValue.size());  // an identifier: length only
    return strValue;
}

std::string CVELTTVStatus::GetZipcode()
{
    std::string strValue = ReadVconfString("db/menu/system/zip_code");
    VELT_LOGI("strZipcode = [%s]", strValue.c_str());
    return strValue;
}

std::string CVELTTVStatus::GetCountry()
{
    std::string strValue = ReadVconfString("db/comss/countrycode");
    VELT_LOGI("strCountry = [%s]", strValue.c_str());
    return strValue;
}

std::string CVELTTVStatus::GetLang()
{
    std::string strValue = ReadVconfString(kLanguageKey);
    VELT_LOGI("db/menu_widget/language = [%s]", strValue.c_str());
    // Keeps the text up to the first '.', or all of it when there is none; "en_US.UTF-8" gives
    // "en_US".
    const std::string strLang = strValue.substr(0, strValue.find('.'));
    VELT_LOGI("strLang = [%s]", strLang.c_str());
    return strLang;
}

std::string CVELTTVStatus::GetAcceptLang()
{
    std::string strLang = ReadVconfString(kLanguageKey);
    // For "en_US.utf8", "utf8" is at 6, erasing from 5 leaves "en_US", then the underscore at 2
    // cuts it to "en".
    const size_t nUtf8 = strLang.find("utf8");
    if (nUtf8 != std::string::npos) {
        strLang.erase(nUtf8 == 0 ? 0 : nUtf8 - 1);  // drop the separator before "utf8" too
    }
    const size_t nUnderscore = strLang.find('_');
    // An underscore at position 0 is kept, so the text is not cut to nothing.
    if (nUnderscore != std::string::npos && nUnderscore > 0) {
        strLang.erase(nUnderscore);
    }
    VELT_LOGI("AcceptLang = [%s]", strLang.c_str());
    return strLang;
}

std::string CVELTTVStatus::GetBrisenaVersion()
{
    IBCRemoteContent* pContent = BCAPI::GetRemoteContentAPI();
    if (pContent == nullptr) {
        VELT_LOGE("GetRemoteContentAPI is NULL !!");
        return std::string();
    }
    std::string strVersion;
    // GetVersion's own result is not checked; the text is whatever it left in strVersion.
    pContent->GetVersion(strVersion);
    VELT_LOGI("strBrisenaVersion = [%s]", strVersion.c_str());
    return strVersion;
}

std::string CVELTTVStatus::GetUTCTimeStr(const char* format)
{
    std::string strTime = FormatTime(format, true);
    VELT_LOGI("[GetUTCTimeStr] gmtime_r strTime = [%s]", strTime.c_str());
    return strTime;
}

std::string CVELTTVStatus::GetLocalTimeStr(const char* format)
{
    std::string strTime = FormatTime(format, false);
    VELT_LOGI("[GetLocalTimeStr] localtime_r strTime = [%s]", strTime.c_str());
    return strTime;
}

std::string CVELTTVStatus::FormatTimeOffset(long nOffsetSeconds)
{
    // The sign comes from the offset itself, so -00:30 is not reported as +0030.
    const long nAbsolute = std::labs(nOffsetSeconds);
    const long nHours = nAbsolute / 3600;
    const long nMinutes = (nAbsolute % 3600) / 60;
    char text[16];
    // For -1800 seconds: nAbsolute 1800, hours 0, minutes 30, text "-0030"; 19800 gives "+0530".
    // Hours are taken modulo 100 so that two digits suffice.
    snprintf(text, sizeof(text), "%c%02ld%02ld", nOffsetSeconds < 0 ? '-' : '+', nHours % 100, nMinutes);
    return text;
}

std::string CVELTTVStatus::GetTimeOffset()
{
    // tzset picks up the current time-zone setting first, so a changed zone shows in tm_gmtoff.
    tzset();
    time_t now = time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    VELT_LOGI("tm_gmtoff = [%ld]", static_cast<long>(parts.tm_gmtoff));
    // tm_gmtoff is the offset east of UTC in seconds.
    const std::string strOffset = FormatTimeOffset(parts.tm_gmtoff);
    VELT_LOGI("timeOffset = [%s]", strOffset.c_str());
    return strOffset;
}

bool CVELTTVStatus::IsMBRSource()
{
    // With nothing cached getSource gives -1, so this is false.
    return VELTIsMBRSource(getSource());
}

int CVELTTVStatus::getSource()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null until a configuration is cached; -1 then, the same as when "source" is missing or not
    // an integer.
    if (m_RemoteContentConfig.isNull()) {
        VELT_LOGE("RemoteContentConfig is empty");
        return -1;
    }
    int nSource = -1;
    if (!getIntData(getMemberValue(m_RemoteContentConfig, "source"), &nSource)) {
        VELT_LOGE("get source error");
        return -1;
    }
    return nSource;
}

std::string CVELTTVStatus::m_ConfigString(const char* strMember, const char* strLogName)
{
    // Shared by the string getters; strLogName only names the value in the log lines.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_RemoteContentConfig.isNull()) {
        VELT_LOGE("RemoteContentConfig is empty");
        return std::string();
    }
    std::string strValue;
    if (!getStringData(getMemberValue(m_RemoteContentConfig, strMember), &strValue)) {
        VELT_LOGE("get %s error", strLogName);
        return std::string();
    }
    VELT_LOGI("%s = [%s]", strLogName, strValue.c_str());
    return strValue;
}

std::string CVELTTVStatus::GetHeadend()
{
    return m_ConfigString("strHeadend", "strHeadend");
}

std::string CVELTTVStatus::GetDeviceType()
{
    return m_ConfigString("strDeviceType", "strDeviceType");
}

std::string CVELTTVStatus::GetLineup()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_RemoteContentConfig.isNull()) {
        VELT_LOGE("RemoteContentConfig is empty");
        return std::string();
    }
    std::string strLineup;
    // Each failure logs its own text and gives empty text; strLineup is used only when Found.
    switch (VELTConfigLineup(m_RemoteContentConfig, &strLineup)) {
    case EVELTLineup::NoAdditionalInfo:
        VELT_LOGE("get str_additional_info_with_json_format error");
        return std::string();
    case EVELTLineup::NotJson:
        VELT_LOGE("json reader parse error");
        return std::string();
    case EVELTLineup::NoLineupId:
        VELT_LOGE("get strLineUpID error");
        return std::string();
    case EVELTLineup::Found:
        break;
    }
    VELT_LOGI("strLineup = [%s]", strLineup.c_str());
    return strLineup;
}
