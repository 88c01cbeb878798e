/*
 * Serves the second helper's JSON calls. Each answer carries a numeric "velt_ret_type" (0, or -100
 * for a missing or unknown func, or -200 for rejected params) beside "req" and "rsp".
 * Initialisation resets cached settings and lists, cancels the refresh timer, builds the function
 * map, subscribes once to the operator keys and channel-search signals, reads country code and
 * operator configuration, then builds the channel list. m_settingsMutex guards country, device
 * type, lineup and source, while m_listMutex together with m_mvpdListMutex guards the lists and
 * the MBR map. Paths copy a settings snapshot first and then take both list locks together. Each
 * operator-key change rebuilds everything after a 10-second quiet period and is also forwarded to
 * CZQHelper.
 */
#include "ZQHelperImp.h"

#include "ZQChannelList.h"

#include <TVServiceAPI.h>
#include <system_settings.h>

#include <cstring>

#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTSettingsChange.h"
#include "VELTOperatorConfig.h"
#include "VELTPlatformRead.h"
#include "VELTTVStatus.h"
#include "ZQHelper.h"

namespace {

const int kRetSuccess = 0;
const int kRetFuncError = -100;
const int kRetParamsError = -200;
const int kCacheResetDelayMs = 10000;
// 3,600,000 ms is one hour. m_setRefreshInterval keeps only intervals longer than this.
const int32_t kMinRefreshIntervalMs = 3600000;

const char kIpControlKey[] = "db/mvpd_list/is_ipcontrol";
const char kSelectedMvpdKey[] = "db/mvpd_list/selected_mvpd";

// Keys whose change only logs, with the line each logs.
const struct {
    const char* key;
    const char* line;
} kLoggedKeys[] = {
    {"db/menu_widget/language", "language changed callback - end"},
    {"db/comss/countrycode", "countrycode changed callback - end"},
    {"db/menu/broadcasting/channel_lock", "parent lock changed callback - end"},
    {"db/menu/broadcasting/program-rating-lock-dvb", "parent lock changed callback - end"},
    {"db/menu/broadcasting/program-rating-lock", "parent lock changed callback - end"},
};

// Keys whose change rebuilds the list after a quiet period, with their lines.
const struct {
    const char* key;
    const char* line;
} kRebuildKeys[] = {
    {kIpControlKey, "is_ipcontrol changed callback - end"},
    {kSelectedMvpdKey, "selcted_mvpd changed callback - end"},
    {kVELTOperatorConfigKey, "mso_config changed callback - end"},
};

}  // namespace

CZQHelperImp::CZQHelperImp()
    : m_nTimerIdDataRefresh(new CZQOneShotTimer("m_nTimerIdDataRefresh")),
      m_nTimerIdResetCacheData(new CZQOneShotTimer("m_nTimerIdResetCacheData"))
{
}

CZQHelperImp::~CZQHelperImp() = default;

Json::Value CZQHelperImp::CallZQHelperAPI(action& act)
{
    const Json::Value jsonRequest = act.jsonRequest;
    Json::Value result(Json::objectValue);
    std::string strFunc;
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        result["velt_ret_type"] = kRetFuncError;
        result["rsp"] = "func error";
        return result;
    }
    VELT_LOGI("strFunc : %s", strFunc.c_str());
    ZQFunction func = m_getFunc(strFunc);
    if (!func) {
        VELT_LOGE("func Error!!");
        result["velt_ret_type"] = kRetFuncError;
        result["rsp"] = "func error, Your Input : " + strFunc;
        return result;
    }
    // Unlike CZQHelper, the operation is not run when getJsonData rejects "params". For example,
    // {"func":"setRefreshInterval","params":{"interval":7200000}} gives
    // {"velt_ret_type":0,"req":"setRefreshInterval","rsp":null}.
    Json::Value params;
    if (!getJsonData(getMemberValue(jsonRequest, "params"), &params)) {
        VELT_LOGE("params Error!!");
        result["velt_ret_type"] = kRetParamsError;
        result["req"] = strFunc;
        result["rsp"] = "params error";
        return result;
    }
    result["velt_ret_type"] = kRetSuccess;
    result["req"] = strFunc;
    result["rsp"] = func(params);
    return result;
}

void CZQHelperImp::InitializeZQHelper()
{
    VELT_LOGI("CZQHelperImp::InitializeZQHelper()");
    m_initializeZQHelperImp();
}

void CZQHelperImp::m_initializeZQHelperImp()
{
    // The order matters: caches are cleared before the settings are read, and the settings are
    // read before the list is built, because the build reads a snapshot of country, device type
    // and source.
    m_resetSavedData();
    m_resetTimer();
    m_initFunction();
    m_subscribeChangeEvent();
    m_getSettings();
    m_initChannelMap();
}

CZQHelperImp::ZQFunction CZQHelperImp::m_getFunc(std::string strName)
{
    // A copy of the function is returned so the operation runs after m_initMutex is released.
    std::lock_guard<std::mutex> lock(m_initMutex);
    auto it = m_funcMap.find(strName);
    if (it == m_funcMap.end()) {
        VELT_LOGE("Check Function Name. It's not stored in MAP.");
        return ZQFunction();
    }
    return it->second;
}

void CZQHelperImp::m_initFunction()
{
    std::lock_guard<std::mutex> lock(m_initMutex);
    // Repeated initialisation keeps the first map and only logs.
    if (!m_bMakeFuncMap) {
        using Operation = VELTOperation<Json::Value (CZQHelperImp::*)(const Json::Value&)>;
        static const Operation kOperations[] = {
            {"getChList", &CZQHelperImp::m_getChList},
            {"setRefreshInterval", &CZQHelperImp::m_setRefreshInterval},
            {"getMBRChannelNumber", &CZQHelperImp::m_getMBRChannelNumber},
        };
        VELTFillOperationMap(m_funcMap, this, kOperations);
        m_bMakeFuncMap = true;
    }
    VELT_LOGI("m_bMakeFuncMap:%d", m_bMakeFuncMap.load());
}

void CZQHelperImp::m_subscribeChangeEvent()
{
    std::lock_guard<std::mutex> lock(m_initMutex);
    // Subscribes only once. No user data is passed, so the callbacks reach the instance through
    // GetInstance.
    if (!m_bSubscribeVconf) {
        for (const auto& entry : kRebuildKeys) {
            vconf_notify_key_changed(entry.key, m_VConfChangeCB, nullptr);
        }
        // A finished channel search rebuilds the list.
        TVServiceAPI::RegisterSignalCallback(TVChChangeCB, nullptr);
        m_bSubscribeVconf = true;
    }
    VELT_LOGI("m_bSubscribeVconf:%d", m_bSubscribeVconf.load());
}

void CZQHelperImp::m_resetSavedData()
{
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        m_VanticMsoConfig = Json::Value();
        m_strDeviceType.clear();
        m_strHeadendLineupId.clear();
        m_strCountryCode.clear();
        m_nSelectedSource = -1;
    }
    std::scoped_lock lock(m_listMutex, m_mvpdListMutex);
    m_curChannelList = Json::Value();
    m_MVPDChList = Json::Value();
    m_MBRFullChMap.clear();
}

void CZQHelperImp::m_resetTimer()
{
    VELT_LOGI("Reset Timer - m_nTimerIdDataRefresh(%d)", m_nTimerIdDataRefresh->Id());
    m_nTimerIdDataRefresh->Remove();
}

void CZQHelperImp::m_getSettings()
{
    m_getDeviceInfo();
    m_getMSOConfig();
    m_getProviderInfo();
}

void CZQHelperImp::m_getDeviceInfo()
{
    // The country code is read outside the lock. When it is absent, the previous country code is
    // kept, which is empty after a reset.
    const VELTPlatformText country = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_COUNTRY_CODE);
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    if (!country.bPresent) {
        VELT_LOGE("countrycode is NULL!!");
        return;
    }
    m_strCountryCode = country.strValue;
    VELT_LOGI("m_strCountryCode[%s]", m_strCountryCode.c_str());
}

void CZQHelperImp::m_getMSOConfig()
{
    Json::Value config;
    try {
        config = ZQReadMsoConfig();
    } catch (const std::exception& e) {
        VELT_LOGE("receive body exception = %s", e.what());
    }
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_VanticMsoConfig = config;
}

void CZQHelperImp::m_getProviderInfo()
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    // Without a device type, the headend and source keep their earlier values, which are "" and -1
    // after a reset.
    if (!getStringData(getMemberValue(m_VanticMsoConfig, "strDeviceType"), &m_strDeviceType)) {
        VELT_LOGE("Fail to get DeviceType");
        return;
    }
    getStringData(getMemberValue(m_VanticMsoConfig, "strHeadend"), &m_strHeadendLineupId);
    getIntData(getMemberValue(m_VanticMsoConfig, "source"), &m_nSelectedSource);
    std::string strLineup;
    // A lineup id from the additional info replaces the "strHeadend" text whenever one is found.
    if (VELTConfigLineup(m_VanticMsoConfig, &strLineup) == EVELTLineup::Found) {
        m_strHeadendLineupId = strLineup;
    }
    VELT_LOGI("CC[%s], m_strHeadendLineupId[%s], m_strDeviceType[%s], m_nSelectedSource[%d]", m_strCountryCode.c_str(),
              m_strHeadendLineupId.c_str(), m_strDeviceType.c_str(), m_nSelectedSource);
}

void CZQHelperImp::m_initChannelMap()
{
    // Settings first, then the lists: the lock order of every path here.
    const ZQSettingsSnapshot settings = m_settingsSnapshot();
    std::scoped_lock lock(m_listMutex, m_mvpdListMutex);
    m_buildChannelListLocked(settings);
}

CZQHelperImp::ZQSettingsSnapshot CZQHelperImp::m_settingsSnapshot()
{
    // A copy is taken so that the build can run while holding only the list locks.
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return {m_strCountryCode, m_strDeviceType, m_nSelectedSource};
}

void CZQHelperImp::m_buildChannelListLocked(const ZQSettingsSnapshot& settings)
{
    // The caller must hold m_listMutex and m_mvpdListMutex. Unlike CZQHelper, the operator
    // settings are checked before the tuner.
    const std::string& strCountryCode = settings.strCountryCode;
    m_curChannelList = Json::Value(Json::arrayValue);
    CVELTTVStatus* pStatus = CVELTTVStatus::GetInstance();
    VELTReceiveSettings receive;
    receive.strIpControl = pStatus->GetIs_ipcontrol();
    receive.strProvider = pStatus->GetSelected_mvpd();
    receive.strDeviceType = settings.strDeviceType;
    receive.nSource = settings.nSelectedSource;
    // Used only in the summary log line.
    const char* strConnection = "NONE";
    switch (VELTReceiveTypeOfChannelList(receive, EVELTListOrder::OperatorFirst)) {
    case EVELTReceiveType::MVPD:
        strConnection = "MVPD";
        if (strCountryCode != "US") {
            VELT_LOGE("MVPD Setting, But Country is NOT US!!");
        } else if (m_MVPDChList.isNull() || m_MVPDChList.empty()) {
            VELT_LOGI("m_MVPDChList is Empty!!");
            m_requestMVPDChList();
        } else {
            ZQFillFromMVPD(m_MVPDChList, m_curChannelList);
        }
        break;
    case EVELTReceiveType::MBR:
        strConnection = "MBR";
        ZQBuildRemoteList(EVELTReceiveType::MBR, strCountryCode, m_curChannelList, m_MBRFullChMap);
        break;
    case EVELTReceiveType::RF:
        strConnection = "RF";
        ZQBuildRemoteList(EVELTReceiveType::RF, strCountryCode, m_curChannelList, m_MBRFullChMap);
        break;
    default:
        break;
    }
    VELT_LOGI("connectionType[%s], CountryCode[%s], curChList.size[%d]", strConnection, strCountryCode.c_str(),
              static_cast<int>(m_curChannelList.size()));
}

void CZQHelperImp::m_requestMVPDChList()
{
    VELT_LOGI("IPTV : Get Channel List!! Start");
    // The request is sent without the over-IP check that CZQHelper makes. The reply comes back
    // through m_takeMVPDList, which takes both list locks itself.
    ZQRequestMVPDList(
        [](void* pContext, const std::string& strText) { static_cast<CZQHelperImp*>(pContext)->m_takeMVPDList(strText); },
        this);
}

void CZQHelperImp::m_MVPDChannelListCallback(std::string strText)
{
    GetInstance()->m_takeMVPDList(strText);
}

void CZQHelperImp::m_takeMVPDList(const std::string& strText)
{
    Json::Value mvpdChList;
    // Parsing happens outside the locks. A failed parse leaves both the cache and the current list
    // as they were.
    if (!ZQParseMVPDAnswer("CZQHelperImp", strText, mvpdChList)) {
        return;
    }
    std::scoped_lock lock(m_listMutex, m_mvpdListMutex);
    m_MVPDChList = mvpdChList;
    m_curChannelList = Json::Value(Json::arrayValue);
    ZQFillFromMVPD(m_MVPDChList, m_curChannelList);
}

Json::Value CZQHelperImp::m_getChList(const Json::Value&)
{
    // The lock is released before rebuilding, because m_getSettings and m_initChannelMap lock for
    // themselves. A concurrent rebuild may run in between, and the later one wins.
    bool bEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        VELT_LOGI("m_curChannelList size = %d", static_cast<int>(m_curChannelList.size()));
        bEmpty = m_curChannelList.empty();
    }
    if (bEmpty) {
        m_getSettings();
        m_initChannelMap();
    }
    std::lock_guard<std::mutex> lock(m_listMutex);
    // A list left null by m_resetSavedData is answered as [].
    return m_curChannelList.isNull() ? Json::Value(Json::arrayValue) : m_curChannelList;
}

Json::Value CZQHelperImp::m_setRefreshInterval(const Json::Value& params)
{
    VELT_LOGI("m_setRefreshInterval!!");
    int nInterval = kMinRefreshIntervalMs;
    getIntData(getMemberValue(params, "interval"), &nInterval);
    VELT_LOGI("m_setRefreshInterval!! : %d", nInterval);
    // Only values above one hour are kept. 7200000 is stored, while 3600000, a missing interval or
    // a non-integer interval leave m_nRefreshInterval unchanged. The answer is always null.
    if (nInterval > kMinRefreshIntervalMs) {
        m_nRefreshInterval = nInterval;
    }
    return Json::Value();
}

Json::Value CZQHelperImp::m_getMBRChannelNumber(const Json::Value& params)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    return ZQMBRChannelNumber("CZQHelperImp", params, m_MBRFullChMap);
}

void CZQHelperImp::m_VConfChangeCB(keynode_t* key, void* data)
{
    const char* pKeyName = VELTChangedKeyName(key, "key||data - NULL.", "pKeyName - NULL !!!", false);
    if (pKeyName == nullptr) {
        return;
    }
    CZQHelperImp* pThis = GetInstance();
    // Rebuild keys restart the 10 s reset timer. Changes at 0 s and 4 s give one rebuild at 14 s.
    for (const auto& entry : kRebuildKeys) {
        if (std::strcmp(pKeyName, entry.key) == 0) {
            pThis->m_startResetCachedataTimer(kCacheResetDelayMs, true);
            VELT_LOGI("%s", entry.line);
        }
    }
    for (const auto& entry : kLoggedKeys) {
        if (std::strcmp(pKeyName, entry.key) == 0) {
            VELT_LOGI("%s", entry.line);
        }
    }
    // Every key change reaches CZQHelper too, including rebuild keys, which arm that helper's own
    // refresh.
    CZQHelper::GetInstance()->ZQHelperSystemKeyCallback(key, data);
}

void CZQHelperImp::m_startResetCachedataTimer(int nInterval, bool bRestart)
{
    m_nTimerIdResetCacheData->Start(nInterval, bRestart, m_ResetCachedataCB, this);
}

int CZQHelperImp::m_ResetCachedataCB(void* data)
{
    CZQHelperImp* pThis = static_cast<CZQHelperImp*>(data);
    VELT_LOGI("Refresh Preview!");
    // The id is forgotten first, then the caches are cleared, the settings are re-read and the
    // list is rebuilt, in the order initialisation uses. Returning 0 ends the GLib source.
    pThis->m_nTimerIdResetCacheData->Fired();
    pThis->m_resetSavedData();
    pThis->m_getSettings();
    pThis->m_initChannelMap();
    return 0;  // one shot
}

int CZQHelperImp::TVChChangeCB(int signal, int profile, int id, void* data, void* userdata)
{
    VELT_LOGI("TVChChangeCB - signal = %d", signal);
    // Every signal returns 1; only a finished channel search triggers a rebuild.
    if (signal != SIGNAL_SEARCH_CHANNEL_DONE) {
        return 1;
    }
    VELT_LOGI("SIGNAL_SEARCH_CHANNEL_DONE Event!!!");
    CZQHelperImp* pThis = GetInstance();
    const ZQSettingsSnapshot settings = pThis->m_settingsSnapshot();
    // Rebuilds at once rather than through the timer, with the settings snapshot taken before the
    // list locks.
    std::scoped_lock lock(pThis->m_listMutex, pThis->m_mvpdListMutex);
    pThis->m_curChannelList.clear();
    VELT_LOGI("m_curChannelList.clear()");
    pThis->m_buildChannelListLocked(settings);
    return 1;
}

// The preview refresh is not armed by anything (see m_startDataRefreshTimer);
// it stays callable for a host that wants a periodic rebuild.
void CZQHelperImp::m_startDataRefreshTimer(int nInterval, bool bRestart)
{
    VELT_LOGI("Set Timer interval : %d", nInterval);
    VELT_LOGI("Set new Timer, m_nTimerIdDataRefresh(%d)", m_nTimerIdDataRefresh->Id());
}

void CZQHelperImp::m_launchBridgeApp() {}

// Forgets its id, cancels the data-refresh timer, calls m_startDataRefreshTimer with
// m_nRefreshInterval, then rebuilds the list only when it is empty.
int CZQHelperImp::m_PreviewDataRefreshCB(void* data)
{
    CZQHelperImp* pThis = static_cast<CZQHelperImp*>(data);
    VELT_LOGI("Refresh Preview!");
    pThis->m_nTimerIdDataRefresh->Fired();
    pThis->m_resetTimer();
    pThis->m_launchBridgeApp();
    pThis->m_startDataRefreshTimer(pThis->m_nRefreshInterval, false);
    bool bEmpty = false;
    {
        std::lock_guard<std::mutex> lock(pThis->m_listMutex);
        bEmpty = pThis->m_curChannelList.empty();
    }
    if (bEmpty) {
        pThis->m_initChannelMap();
    }
    return 0;
}
