/*
 * Answers product-information requests by operation name. The constructor copies a static table of
 * member-function pointers into m_HandlerMap, and CallProductInfoAPI finds the handler for "func",
 * calls it with the action and wraps its result in VELTAnswer. Most handlers read one system-info,
 * settings or vconf value and answer with a CreateMessage built from one of the codes below.
 * System-config keys are indexes into g_PrdinfoConfigfMap and g_PrdinfoConfigRules, which decide
 * the vconf path and how it is read or written. Change listeners are registered at most once per
 * path under m_ListenerMutex, and that mutex is also taken by the vconf callback that receives the
 * changes.
 */
#include "VELTProductInfoMediator.h"

#include <TVServiceAPI.h>
#include <system_info.h>
#include <system_settings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "VELTDispatch.h"
#include "VELTEnvelope.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"
#include "VELTSystemConfigRules.h"
#include "VELTTVStatus.h"

namespace {

// Codes put in the first slot of CreateMessage answers.
const int kCodeSuccess = 0;
const int kCodeNotSupport = -1;
const int kCodeNotSupportedError = 9;
const int kCodeInvalidValues = 26;
const int kCodeUnknown = 9999;
const int kCodeFunctionError = -6;

const char kUDPanelKey[] = "com.zelmora/fetureconf/ud_panel_supported";
const char kChannelBoundApps[] = "Channel-Bound Apps";

// A config key is valid only as an index inside both config tables, from 0 to kPrdinfoConfigCount
// - 1.
bool IsConfigKey(int nKey)
{
    return nKey >= 0 && static_cast<size_t>(nKey) < kPrdinfoConfigCount;
}

// Low byte of the data-service setting -> the value applications see.
int MapDataService(int nLowByte)
{
    // Low bytes 0 and 1 map to 1, 2 maps to 0, 3 and 4 map to 2, and anything from 5 to 255 maps
    // to 0.
    static const int kMapped[] = {1, 1, 0, 2, 2};
    return nLowByte >= 0 && nLowByte < 5 ? kMapped[nLowByte] : 0;
}

// A whole decimal number that fits the low byte; anything wider would spill
// into the bits the write must keep.
bool ParseLowByte(const std::string& strValue, int* pOut)
{
    // strtol would read "" as 0, so an empty value is refused first.
    if (strValue.empty()) {
        return false;
    }
    errno = 0;
    char* pEnd = nullptr;
    long nValue = std::strtol(strValue.c_str(), &pEnd, 10);
    // Examples: "12" gives 12. "256", "-1", "12a" and "0x10" are refused; base 10 stops at the
    // "x". Leading whitespace is skipped by strtol, so " 7" gives 7.
    if (errno != 0 || *pEnd != '\0' || nValue < 0 || nValue > 0xFF) {
        return false;
    }
    *pOut = static_cast<int>(nValue);
    return true;
}


// A missing "params" gives whatever getMemberValue returns for an absent member, so each key read
// below simply fails its type check.
const Json::Value& Params(const action& act)
{
    return getMemberValue(act.jsonRequest, "params");
}

}  // namespace

CVELTProductInfoMediator::CVELTProductInfoMediator()
{
    VELT_LOGI("CVELTProductInfoMediator()");
    using Handler = VELTOperation<Json::Value (CVELTProductInfoMediator::*)(action&)>;
    // Static so the table is built once. Each name maps to exactly one handler.
    static const Handler kHandlers[] = {
        {"getDuid", &CVELTProductInfoMediator::m_GetDuid},
        {"getPsid", &CVELTProductInfoMediator::m_GetPsid},
        {"getSmartTVServerType", &CVELTProductInfoMediator::m_GetSmartTVServerType},
        {"getSmartTVServerVersion", &CVELTProductInfoMediator::m_GetSmartTVServerVersion},
        {"isUDPanelSupported", &CVELTProductInfoMediator::m_IsUDPanelSupported},
        {"getFirmware", &CVELTProductInfoMediator::m_GetFirmware},
        {"getModelCode", &CVELTProductInfoMediator::m_GetModelCode},
        {"getModel", &CVELTProductInfoMediator::m_GetModel},
        {"getTunerEpop", &CVELTProductInfoMediator::m_GetTunerEpop},
        {"isSoccerModeEnabled", &CVELTProductInfoMediator::m_IsSoccerModeEnabled},
        {"getRealModel", &CVELTProductInfoMediator::m_GetRealModel},
        {"isTtvSupported", &CVELTProductInfoMediator::m_IsTtvSupported},
        {"getNoGlass3dSupport", &CVELTProductInfoMediator::m_GetNoGlass3dSupport},
        {"getLocalSet", &CVELTProductInfoMediator::m_GetLocalSet},
        {"getSystemConfig", &CVELTProductInfoMediator::m_GetSystemConfig},
        {"setSystemConfig", &CVELTProductInfoMediator::m_SetSystemConfig},
        {"addSystemConfigChangeListener", &CVELTProductInfoMediator::m_AddSystemConfigListener},
        {"removeSystemConfigChangeListener", &CVELTProductInfoMediator::m_RemoveSystemConfigListener},
        {"getMenuValue", &CVELTProductInfoMediator::m_GetMenuValue},
        {"isTVSPicSizeResized", &CVELTProductInfoMediator::m_IsTVSPicSizeResized},
        {"getMobileZQInfo", &CVELTProductInfoMediator::m_GetMobileZQInfo},
        {"getMobileZQTuneInfo", &CVELTProductInfoMediator::m_GetMobileZQTuneInfo},
        {"getIOTDeviceInfo", &CVELTProductInfoMediator::m_GetIOTDeviceInfo},
        {"getSerialNumber", &CVELTProductInfoMediator::m_GetSerialNumber},
    };
    // emplace keeps the first row when a name repeats; the table has no repeated names.
    for (const Handler& row : kHandlers) {
        m_HandlerMap.emplace(row.szFunc, row.handler);
    }
}

CVELTProductInfoMediator::~CVELTProductInfoMediator()
{
    VELT_LOGI("~CVELTProductInfoMediator()");
}

Json::Value CVELTProductInfoMediator::CallProductInfoAPI(action& act)
{
    VELT_LOGI("CVELTProductInfoMediator::CallProductInfoAPI IN");

    std::string_view strFunc;  // the request's own text
    // A missing or non-text "func" answers a FunctionError message with code -6, not an echo of
    // the name.
    if (!VELTReadText(getMemberValue(act.jsonRequest, "func"), &strFunc)) {
        Json::Value jsonResult(Json::objectValue);
        jsonResult["rsp"] = m_Message.CreateMessage(kCodeFunctionError, "", "FunctionError", "Parameter is invalid");
        return jsonResult;
    }
    VELT_LOGI("strFunc : %s", strFunc.data());
    // find, not operator[]: an unknown name must not add an entry.
    const auto it = m_HandlerMap.find(strFunc);
    if (it == m_HandlerMap.end()) {
        // An unknown name answers a plain -1 under that name.
        return VELTAnswer(strFunc, -1);
    }
    VELT_LOGI("CallWasAPI strFunc = %s", strFunc.data());
    // The key lives in the map, so its data stays valid for the StaticString. Handlers return
    // either a CreateMessage object or a plain value, and both are wrapped the same way.
    return VELTAnswer(Json::StaticString(it->first.data()), (this->*it->second)(act));
}

Json::Value CVELTProductInfoMediator::m_GetDuid(action&)
{
    const VELTPlatformText duid = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_DUID);
    // An absent DUID and an empty one both answer the text "NONE".
    if (!duid.bPresent || duid.strValue.empty()) {
        VELT_LOGE("Fail to get DUID from comss ");
        return "NONE";
    }
    VELT_LOGI("[GetDUID] [<%zu bytes>].", duid.strValue.size());  // an identifier: length only
    return duid.strValue;
}

Json::Value CVELTProductInfoMediator::m_GetPsid(action&)
{
    const VELTPlatformText year = VELTReadInfoString(SYSTEM_INFO_KEY_MODEL_YEAR);
    VELT_LOGI("@m_GetPsid strCurrentYear=============%s", year.strValue.c_str());
    // Sets of 2015 carry the longer identifier.
    const size_t nExpected = year.bPresent && year.strValue == "2015" ? 36 : 32;

    const VELTPlatformText psid = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_PSID);
    // A missing PSID answers a success message with an empty value.
    if (!psid.bPresent) {
        VELT_LOGE("@m_GetPsid PSID is NULL");
        return m_Message.CreateMessage(kCodeSuccess, "", "", "");
    }
    // A PSID of the wrong length answers a plain empty string; for example, a 32-character PSID on
    // a 2015 set gives "".
    if (psid.strValue.size() != nExpected) {
        VELT_LOGE("[PSID] length [%d].", static_cast<int>(psid.strValue.size()));
        return "";
    }
    VELT_LOGI("[strPsid] [<%zu bytes>].", psid.strValue.size());  // an identifier: length only
    return psid.strValue;
}

Json::Value CVELTProductInfoMediator::m_GetSmartTVServerType(action&)
{
    int nType = 0;
    if (system_info_get_value_int(SYSTEM_INFO_KEY_SMART_TV_SERVER_TYPE, &nType) != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("@m_GetSmartTVServerType Failed to get value for iType[%d]!", SYSTEM_INFO_KEY_SMART_TV_SERVER_TYPE);
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "can't get SmartTVServerType from system ");
    }
    VELT_LOGI("@m_GetSmartTVServerType Return value of type[%d] is [%d]!", SYSTEM_INFO_KEY_SMART_TV_SERVER_TYPE, nType);
    // The integer type is answered as decimal text, for example "2".
    return m_Message.CreateMessage(kCodeSuccess, std::to_string(nType), "", "");
}

Json::Value CVELTProductInfoMediator::m_GetSmartTVServerVersion(action&)
{
    const VELTPlatformText version = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_CONTENT_SERVER_VERSION);
    if (!version.bPresent) {
        VELT_LOGE("SmartTVServerVersion is NULL");
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "getSmartTVServerVersion error");
    }
    VELT_LOGI("SmartTVServerVersion %s", version.strValue.c_str());
    return m_Message.CreateMessage(kCodeSuccess, version.strValue, "", "");
}

Json::Value CVELTProductInfoMediator::m_IsUDPanelSupported(action&)
{
    bool bSupported = false;
    int nRet = system_info_get_custom_bool(kUDPanelKey, &bSupported);
    if (nRet != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("isUDPanelSupported nRet is %d", nRet);
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "get isUDPanelSupported failed ");
    }
    VELT_LOGI("isUDPanelSupported %d", bSupported ? 1 : 0);
    // The flag is answered as the text "1" or "0", not as a JSON bool.
    return m_Message.CreateMessage(kCodeSuccess, bSupported ? "1" : "0", "", "");
}

Json::Value CVELTProductInfoMediator::m_GetFirmware(action&)
{
    const VELTPlatformText firmware = VELTReadInfoString(SYSTEM_INFO_KEY_PRODUCT_SW_VERSION);
    if (firmware.nRet != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("ProductInfo::getFirmware, Fail to get value :[%d]", firmware.nRet);
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError",
                                       "Fail to get value ret: " + std::to_string(firmware.nRet));
    }
    if (!firmware.bPresent) {
        VELT_LOGE("ProductInfo::getFirmware, Return sw version = NULL");
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "Fail to get value ret,pVersion is null ");
    }
    VELT_LOGI("ProductInfo::getFirmware, strFirmware=%s", firmware.strValue.c_str());
    return m_Message.CreateMessage(kCodeSuccess, firmware.strValue, "", "");
}

Json::Value CVELTProductInfoMediator::m_GetModelCode(action&)
{
    const VELTPlatformText model = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_MODEL_CODE);
    if (!model.bPresent) {
        VELT_LOGE("Fail to get model");
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "Fail to get model");
    }
    VELT_LOGI("get model from comss is %s", model.strValue.c_str());
    return m_Message.CreateMessage(kCodeSuccess, model.strValue, "", "");
}

Json::Value CVELTProductInfoMediator::m_GetModel(action&)
{
    VELT_LOGE("Not support getModel API - FMS requirements");
    return m_Message.CreateMessage(kCodeNotSupport, "NotSupport", "", "");
}

Json::Value CVELTProductInfoMediator::m_GetTunerEpop(action&)
{
    const VELTPlatformText tuner = VELTReadInfoString(SYSTEM_INFO_KEY_TUNER_EPOP);
    if (tuner.nRet != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("getTunerEpop nRet is %d", tuner.nRet);
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "get TunerEpop failed ");
    }
    if (!tuner.bPresent) {
        VELT_LOGE("TunerEpop is null");
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "can't get TunerEpop value from system ");
    }
    VELT_LOGI("strTunerEpop=============%s", tuner.strValue.c_str());
    return m_Message.CreateMessage(kCodeSuccess, tuner.strValue, "", "");
}

Json::Value CVELTProductInfoMediator::m_IsSoccerModeEnabled(action&)
{
    return -1;
}

Json::Value CVELTProductInfoMediator::m_GetRealModel(action&)
{
    const VELTPlatformText model = VELTReadInfoString(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM);
    if (model.nRet != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("get Model failed nRet is %d", model.nRet);
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "get Model failed");
    }
    if (!model.bPresent) {
        VELT_LOGE("Model is null");
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "can't get model value from system ");
    }
    VELT_LOGI("strRealModel=============%s", model.strValue.c_str());
    return m_Message.CreateMessage(kCodeSuccess, model.strValue, "", "");
}

Json::Value CVELTProductInfoMediator::m_IsTtvSupported(action&)
{
    VELT_LOGE("Not support IsTtvSupported API - FMS requirements");
    return m_Message.CreateMessage(kCodeNotSupport, "NotSupport", "", "");
}

Json::Value CVELTProductInfoMediator::m_GetNoGlass3dSupport(action&)
{
    return m_Message.CreateMessage(kCodeNotSupportedError, "", "NotSupportedError",
                                   "getNoGlass3dSupport is not supported on BD");
}

Json::Value CVELTProductInfoMediator::m_GetLocalSet(action&)
{
    VELT_LOGE("Not support getLocalSet API - FMS requirements");
    return m_Message.CreateMessage(kCodeNotSupport, "NotSupport", "", "");
}

Json::Value CVELTProductInfoMediator::m_GetSystemConfig(action& act)
{
    int nKey = 0;
    // A "key" that is missing or not an integer answers InvalidValuesError with code 26, as does
    // an out-of-range key below.
    if (!getIntData(getMemberValue(Params(act), "key"), &nKey)) {
        VELT_LOGE("Parameter is invalid for getSystemConfig");
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError",
                                       "[getSystemConfig]Parameter key is invalid");
    }
    VELT_LOGI("getSystemConfig key = %d", nKey);
    if (!IsConfigKey(nKey)) {
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError", "Key is not existed in system config");
    }
    const char* strPath = g_PrdinfoConfigfMap[nKey].szPath;
    VELT_LOGI("Key = %d, db = %s", nKey, strPath);

    // The rule table for the key decides the read. DataService, and any rule not listed, falls to
    // the masked read.
    switch (g_PrdinfoConfigRules[nKey].eRead) {
    case ConfigRead::String: {
        const VELTPlatformText value = VELTReadVconfString(strPath);
        if (!value.bPresent) {
            VELT_LOGE("Vconf configvalue is NULL");
            return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "getSystemConfig fail, the key is invalid");
        }
        return m_Message.CreateMessage(kCodeSuccess, value.strValue, "", "");
    }
    case ConfigRead::Bool: {
        int nValue = 0;
        if (vconf_get_bool(strPath, &nValue) != VCONF_OK) {
            VELT_LOGE("Vconf configvalue is NULL");
            return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "getSystemConfig fail, the key is invalid");
        }
        VELT_LOGI("Value is %d", nValue);
        return m_Message.CreateMessage(kCodeSuccess, std::to_string(nValue), "", "");
    }
    case ConfigRead::Int: {
        int nValue = 0;
        int nRet = vconf_get_int(strPath, &nValue);
        if (nRet != VCONF_OK) {
            VELT_LOGE("getVconfIntValue error===== %d", nRet);
            return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError",
                                           "getSystemConfig fail, getVconfIntValue is failed");
        }
        return m_Message.CreateMessage(kCodeSuccess, std::to_string(nValue), "", "");
    }
    case ConfigRead::DataService:
    default: {
        int nValue = 0;
        int nRet = vconf_get_int(strPath, &nValue);
        if (nRet != VCONF_OK) {
            VELT_LOGE("getVconfIntValue error===== %d", nRet);
            return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError",
                                           "getSystemConfig fail, key is CONFIG_KEY_DATA_SERVICE");
        }
        // Only the low byte is read. For example, a stored 0x1203 gives 3, which maps to 2.
        int nLowByte = nValue & 0xFF;
        VELT_LOGI("configvalue after changed is===== %d", nLowByte);
        return m_Message.CreateMessage(kCodeSuccess, std::to_string(MapDataService(nLowByte)), "", "");
    }
    }
}

Json::Value CVELTProductInfoMediator::m_SetSystemConfig(action& act)
{
    int nKey = 0;
    std::string strValue;
    if (!getIntData(getMemberValue(Params(act), "key"), &nKey) ||
        !getStringData(getMemberValue(Params(act), "value"), &strValue)) {
        VELT_LOGE("Parameter is invalid for setSystemConfig");
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError",
                                       "[getSystemConfig]Parameter key is invalid");
    }
    VELT_LOGI("setSystemConfig key ==== %d", nKey);
    // An out-of-range key is turned into NoSuchKey before either table is indexed.
    const ConfigWrite eWrite = IsConfigKey(nKey) ? g_PrdinfoConfigRules[nKey].eWrite : ConfigWrite::NoSuchKey;

    switch (eWrite) {
    case ConfigWrite::ReadOnly:
        VELT_LOGE("CONFIG_KEY_SUPPORT_APPS_PANEL::setSystemConfig key ==== %d", nKey);
        return m_Message.CreateMessage(kCodeNotSupportedError, "", "NotSupportedError", "this key is readonly");
    case ConfigWrite::NotSupported:
        VELT_LOGE("setSystemConfig CONFIG_KEY_CHANNELBOUND_APPS_TICKER is not supported on 2017");
        return m_Message.CreateMessage(kCodeNotSupportedError, "", "NotSupportedError",
                                       "setSystemConfig CONFIG_KEY_CHANNELBOUND_APPS_TICKER is not supported on 2017");
    case ConfigWrite::NoSuchKey:
        VELT_LOGE("default::setSystemConfig key ==== %d", nKey);
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError", "The value of key can not be found");
    case ConfigWrite::LowByte:
    default:
        break;
    }

    const char* strPath = g_PrdinfoConfigfMap[nKey].szPath;
    int nKeyValue = 0;
    // The value is checked only after the key is known to be writable, so a read-only key answers
    // NotSupportedError whatever the value is.
    if (!ParseLowByte(strValue, &nKeyValue)) {
        VELT_LOGE("setSystemConfig value is not a number from 0 to 255: %s", strValue.c_str());
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError",
                                       "[setSystemConfig]Parameter value is invalid");
    }
    VELT_LOGI("setSystemConfig ikeyValue ==== %d", nKeyValue);
    int nCurrent = 0;
    // If the current value cannot be read, nothing is written, because the high bits to keep would
    // be unknown.
    int nRet = vconf_get_int(strPath, &nCurrent);
    if (nRet != VCONF_OK) {
        VELT_LOGE("setSystemConfig result ==== %d", nRet);
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError", "getVconfIntValue was failed");
    }
    // Only the low byte is ours; the rest of the setting belongs to others.
    const int nNew = (nCurrent & ~0xFF) | nKeyValue;
    VELT_LOGI("setSystemConfig result ==== %d", nNew);
    if (vconf_set_int(strPath, nNew) != VCONF_OK) {
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError", "setSystemConfig was failed");
    }
    // On success the vconf path is returned in the third slot of the message.
    return m_Message.CreateMessage(kCodeSuccess, "0", strPath, "system config_set_succeed");
}

Json::Value CVELTProductInfoMediator::m_GetMenuValue(action& act)
{
    int nKey = 0;
    // propertyKey must index g_MenuCaptionMap, that is, lie from 0 to kMenuCaptionCount - 1.
    if (!getIntData(getMemberValue(Params(act), "propertyKey"), &nKey) || nKey < 0 ||
        static_cast<size_t>(nKey) >= kMenuCaptionCount) {
        VELT_LOGE("Parameter is invalid for setSystemConfig");
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError",
                                       "[getSystemConfig]Parameter key is invalid");
    }
    const char* strPath = g_MenuCaptionMap[nKey].szPath;
    const Json::Value jsonFailure = m_Message.CreateMessage(kCodeUnknown, "", "", "");

    // Every read failure answers the same unknown-code message with empty text.
    switch (g_MenuCaptionReads[nKey]) {
    case MenuRead::ChannelBoundText: {
        const VELTPlatformText value = VELTReadVconfString(strPath);
        if (!value.bPresent) {
            VELT_LOGE("Fail to get the vonf value, key = %s", strPath);
            return jsonFailure;
        }
        VELT_LOGI("Get the vonf value = %s", value.strValue.c_str());
        // Only the exact text "Channel-Bound Apps" answers "1"; any other value answers "0".
        return m_Message.CreateMessage(kCodeSuccess, value.strValue == kChannelBoundApps ? "1" : "0", "", "");
    }
    case MenuRead::Bool: {
        int nValue = 0;
        if (vconf_get_bool(strPath, &nValue) != VCONF_OK) {
            VELT_LOGE("Fail to get the vonf value, key = %s", strPath);
            return jsonFailure;
        }
        return m_Message.CreateMessage(kCodeSuccess, nValue != 0 ? "1" : "0", "", "");
    }
    case MenuRead::Int:
    default: {
        int nValue = 0;
        if (vconf_get_int(strPath, &nValue) != VCONF_OK) {
            VELT_LOGE("Fail to get the vonf value, key = %s", strPath);
            return jsonFailure;
        }
        return m_Message.CreateMessage(kCodeSuccess, std::to_string(nValue), "", "");
    }
    }
}

Json::Value CVELTProductInfoMediator::m_AddSystemConfigListener(action& act)
{
    return m_ConfigListenerRequest(act, true);
}

Json::Value CVELTProductInfoMediator::m_RemoveSystemConfigListener(action& act)
{
    return m_ConfigListenerRequest(act, false);
}

// The request forms only acknowledge; the host registers through the public
// operations.
Json::Value CVELTProductInfoMediator::m_ConfigListenerRequest(action& act, bool bAdd)
{
    // Both forms require an integer propertyKey.
    int nKey = 0;
    if (!getIntData(getMemberValue(Params(act), "propertyKey"), &nKey)) {
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError", "Parameter propertyKey is invalid");
    }
    VELT_LOGI("supported Key  = %d", nKey);
    // Only the add form checks the key range; the remove form acknowledges any integer.
    if (bAdd && !IsConfigKey(nKey)) {
        VELT_LOGE("Not supported Key  = %d", nKey);
        return m_Message.CreateMessage(kCodeInvalidValues, "", "InvalidValuesError", "Parameter propertyKey is invalid");
    }
    if (bAdd) {
        VELT_LOGI("m_AddSystemConfigChangeListener result  = %d", 1);
    } else {
        VELT_LOGI("m_RemoveSystemConfigChangeListener result  = %d", 1);
    }
    return m_Message.CreateMessage(kCodeSuccess, "", "", "");
}

bool CVELTProductInfoMediator::m_AddSystemConfigChangeListener(int key, void* userData)
{
    std::lock_guard<std::mutex> lock(m_ListenerMutex);
    if (!IsConfigKey(key)) {
        VELT_LOGE("Not supported Key  = %d", key);
        return false;
    }
    const char* strPath = g_PrdinfoConfigfMap[key].szPath;
    VELT_LOGI("Key = %d, db = %s", key, strPath);
    // A path is registered with vconf only once. A later add for the same path returns true, and
    // its userData is not passed to vconf.
    if (m_RegisteredPaths.count(strPath) == 0) {
        m_RegisteredPaths.insert(strPath);
        if (vconf_notify_key_changed(strPath, m_PrdinfoChangedVconfCb, userData) < 0) {
            VELT_LOGE("unable to register a system config changed cb to key: %d", key);
            // Not registered, so not listed: a later attempt registers again.
            m_RegisteredPaths.erase(strPath);
            return false;
        }
    }
    VELT_LOGI("success to register a system config changed cb to key: key: %d", key);
    return true;
}

bool CVELTProductInfoMediator::m_RemoveSystemConfigChangeListener(int key, void* userData)
{
    std::lock_guard<std::mutex> lock(m_ListenerMutex);
    if (!IsConfigKey(key)) {
        VELT_LOGE("Not supported Key  = %d", key);
        return false;
    }
    const char* strPath = g_PrdinfoConfigfMap[key].szPath;
    VELT_LOGI("Key = %d, db = %s", key, strPath);
    // A path that was never registered is answered true without calling vconf.
    if (m_RegisteredPaths.erase(strPath) != 0 &&
        vconf_ignore_key_changed(strPath, m_PrdinfoChangedVconfCb) < 0) {
        VELT_LOGE("unable to unregister a system config changed cb to key: %d", key);
        return false;
    }
    VELT_LOGI("success to unregister a system config changed cb to key: key: %d", key);
    return true;
}

int CVELTProductInfoMediator::m_ConvertPrdinfoKey(const char* path)
{
    if (path != nullptr) {
        for (const VELT_CONFIG_KEY_MAP& row : g_PrdinfoConfigfMap) {
            // This is a prefix match on the table path's length, so a name that begins with a
            // table path matches it. The first row in table order wins, and the row's nKey is
            // returned, not its index.
            if (std::strncmp(row.szPath, path, std::strlen(row.szPath)) == 0) {
                VELT_LOGI("Convert from db path[%s] -> key[%d]", path, row.nKey);
                return row.nKey;
            }
        }
    }
    // The number logged is the table size, not the key that was looked for.
    VELT_LOGE("Can't find the key[%d]", static_cast<int>(kPrdinfoConfigCount));
    return -1;
}

void CVELTProductInfoMediator::m_PrdinfoChangedVconfCb(keynode_t* keynode, void* userData)
{
    // The callback is static, so it reaches the mediator through the singleton. It waits on the
    // same mutex the listener calls hold.
    CVELTProductInfoMediator* pMediator = GetInstance();
    std::lock_guard<std::mutex> lock(pMediator->m_ListenerMutex);
    if (userData == nullptr) {
        VELT_LOGE("Invalid data pointer");
        return;
    }
    const char* strName = vconf_keynode_get_name(keynode);
    VELT_LOGI("product info Key Change callback received for key : %s", strName != nullptr ? strName : "");
    VELT_LOGI("Sending PRDINFO_EVENT_SYSTEM_CONFIGURE_CHANGED event");
    // The converted key is only checked and logged; no event is sent from here.
    if (pMediator->m_ConvertPrdinfoKey(strName) == -1) {
        VELT_LOGE("Fail to get key code");
    }
}

Json::Value CVELTProductInfoMediator::m_IsTVSPicSizeResized(action&)
{
    IVideoControl* pVideoControl = nullptr;
    // If the video control cannot be created, the answer is a success message with "true" and the
    // log text in the fourth slot.
    if (TVServiceAPI::CreateVideoControl(PROFILE_MAIN, 0, pVideoControl) != 0 || pVideoControl == nullptr) {
        VELT_LOGE("t_picture_size_handle == NULL");
        return m_Message.CreateMessage(kCodeSuccess, "true", "", "t_picture_size_handle == NULL");
    }
    // A size that cannot be read is not taken for an unresized picture.
    int nPictureSize = -1;
    // A result below 1 counts as a failed read. The -1 then gives "false".
    if (pVideoControl->GetPictureSize(nPictureSize) < 1) {
        VELT_LOGE("GetPictureSize failed");
        nPictureSize = -1;
    }
    TVServiceAPI::DestroyVideoControl(pVideoControl);
    VELT_LOGI("PictureSize is %d", nPictureSize);
    // The two picture sizes the TV service reports while the app's picture is resized.
    const bool bResized = nPictureSize == 0 || nPictureSize == 3;
    return m_Message.CreateMessage(kCodeSuccess, bResized ? "true" : "false", "", "");
}

Json::Value CVELTProductInfoMediator::m_GetMobileZQInfo(action& act)
{
    CVELTTVStatus* pStatus = CVELTTVStatus::GetInstance();
    Json::Value jsonInfo(Json::objectValue);
    // Each value is whatever that handler answers: a plain string for psid and duid, a
    // CreateMessage object for most of the others.
    jsonInfo["psid"] = m_GetPsid(act);
    jsonInfo["modelid"] = m_GetModelCode(act);
    jsonInfo["model"] = m_GetModel(act);
    jsonInfo["duid"] = m_GetDuid(act);
    jsonInfo["firemware"] = m_GetFirmware(act);
    jsonInfo["SmartTVServerVersion"] = m_GetSmartTVServerVersion(act);
    jsonInfo["headend"] = pStatus->GetHeadend();
    jsonInfo["devicetype"] = pStatus->GetDeviceType();

    // A country code, language or zipcode that is not set becomes "NONE".
    const std::string strCountryCode = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_COUNTRY_CODE).Or("NONE");
    VELT_LOGI("m_GetMobileZQInfo strCountryCode = %s", strCountryCode.c_str());
    jsonInfo["countrycode"] = strCountryCode;
    jsonInfo["lineup_id"] = pStatus->GetLineup();
    const std::string strLanguage = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_LOCALE_LANGUAGE).Or("NONE");
    VELT_LOGI("m_GetMobileZQInfo strLanguage = %s", strLanguage.c_str());
    jsonInfo["language"] = strLanguage;
    const std::string strZipcode = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_ZIPCODE).Or("NONE");
    VELT_LOGI("m_GetMobileZQInfo strZipcode = %s", strZipcode.c_str());
    jsonInfo["zipcode"] = strZipcode;
    const std::string strPPAllowViewValue = pStatus->GetDisclaimeragrees();
    VELT_LOGI("m_GetMobileZQInfo strPPAllowViewValue = %s", strPPAllowViewValue.c_str());
    jsonInfo["pp-allow-view"] = strPPAllowViewValue;

    VELT_LOGI("m_GetMobileZQInfo info = %s", VELTOneLineJson(jsonInfo).c_str());
    return jsonInfo;
}

Json::Value CVELTProductInfoMediator::m_GetMobileZQTuneInfo(action&)
{
    CVELTTVStatus* pStatus = CVELTTVStatus::GetInstance();
    Json::Value jsonInfo(Json::objectValue);
    const std::string strIsIpControl = pStatus->GetIs_ipcontrol();
    VELT_LOGI("m_GetMobileZQTuneInfo strIs_ipcontrol = %s", strIsIpControl.c_str());
    jsonInfo["is_ipcontrol"] = strIsIpControl;
    const std::string strSelectedMvpd = pStatus->GetSelected_mvpd();
    VELT_LOGI("m_GetMobileZQTuneInfo strpSelected_mvpd = %s", strSelectedMvpd.c_str());
    jsonInfo["selected_mvpd"] = strSelectedMvpd;

    const std::string strMsoConfig = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_MSO_CONFIG).Or("NONE");
    VELT_LOGI("m_GetMobileZQTuneInfo strMso_config = %s", strMsoConfig.c_str());
    int nSource = -1;
    Json::Value jsonConfig;
    // For example, {"config":{"source":2}} gives 2. Text that is not JSON, or a missing or
    // non-integer config.source, gives -1; so does an unset setting, whose "NONE" does not parse.
    if (!VELTParseJson(strMsoConfig, jsonConfig)) {
        VELT_LOGE("m_GetMobileZQTuneInfo mso_config exception = %s", "the configuration is not JSON");
        nSource = -1;
    } else if (!getIntData(getMemberValue(getMemberValue(jsonConfig, "config"), "source"), &nSource)) {
        VELT_LOGE("m_GetMobileZQTuneInfo mso_config exception = %s", "config.source is not an integer");
        nSource = -1;
    }
    jsonInfo["mso_config"] = nSource;

    VELT_LOGI("m_GetMobileZQTuneInfo info = %s", VELTOneLineJson(jsonInfo).c_str());
    return jsonInfo;
}

Json::Value CVELTProductInfoMediator::m_GetIOTDeviceInfo(action&)
{
    // Answers a plain -1, like m_IsSoccerModeEnabled.
    return -1;
}

Json::Value CVELTProductInfoMediator::m_GetSerialNumber(action&)
{
    const VELTPlatformText serial = VELTReadInfoString(SYSTEM_INFO_KEY_SERIAL_NUMBER);
    // Only whether a string was present is checked, so a failed call that yields no string answers
    // UnknownError with the return code logged.
    if (!serial.bPresent) {
        VELT_LOGE("get data error: ret = %d", serial.nRet);
        return m_Message.CreateMessage(kCodeUnknown, "", "UnknownError", "Get GetSerialNumber failed");
    }
    VELT_LOGI("strSerialNumber = %s", serial.strValue.c_str());
    return m_Message.CreateMessage(kCodeSuccess, serial.strValue, "", "");
}
