/*
 * Serves the helper's JSON calls from one cached channel list. CallZQHelperAPI maps the request's
 * "func" text to a member operation and returns that operation's answer under "rsp".
 * m_getTunalbeChannelList rebuilds the list: it reads the operator configuration, TV status and
 * country code, then fills the list from the RF, MVPD or MBR source, checking the tuner first.
 * Rebuilds are deferred through one one-shot GLib timer, armed at initialisation, on the listed
 * key changes and on a finished channel search. When the timer fires, it drops the cached lists
 * and the function map, then rebuilds. m_listMutex guards the lists, the MBR map and the function
 * map, and MVPD replies are merged under it when they arrive.
 */
#include "ZQHelper.h"

#include "ZQChannelList.h"

#include <TVServiceAPI.h>
#include <system_settings.h>
#include <was.h>

#include <cstring>
#include <exception>

#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTSettingsChange.h"
#include "VELTOperatorConfig.h"
#include "VELTPlatformRead.h"
#include "VELTTVStatus.h"

namespace {

// Every refresh waits 10000 ms. Only the restart keys push a pending refresh back by this amount.
const int kRefreshDelayMs = 10000;
// The programme guide application, by its store id.
const char kGuideAppId[] = "3201812017479";

// Keys whose change restarts the refresh timer, each paired with the line it logs.
const char* const kRestartKeys[][2] = {
    {"db/mvpd_list/is_ipcontrol", "is_ipcontrol changed callback - end"},
    {"db/mvpd_list/selected_mvpd", "selcted_mvpd changed callback - end"},
    {kVELTOperatorConfigKey, "mso_config changed callback - end"},
};
const char kCountryCodeKey[] = "db/comss/countrycode";

std::string CountryCode()
{
    // Whether the setting was present is ignored; only its text is used.
    return VELTReadSettingsString(SYSTEM_SETTINGS_KEY_COUNTRY_CODE).strValue;
}

}  // namespace

CZQHelper::CZQHelper() : m_nTimerIdDataRefresh(new CZQOneShotTimer("m_nTimerIdDataRefresh")) {}

CZQHelper::~CZQHelper() = default;

Json::Value CZQHelper::CallZQHelperAPI(action& act)
{
    // The map is built lazily under the lock. The operation is copied out so it runs after the
    // lock is released, because the operations lock m_listMutex themselves and std::mutex is not
    // recursive. For example, {"func":"getChList"} gives {"req":"getChList","rsp":[...]}.
    const Json::Value jsonRequest = act.jsonRequest;
    Json::Value result(Json::objectValue);
    std::string strFunc;
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        result["rsp"] = "func error";
        return result;
    }
    ZQFunction func;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_makeFuncMap();
        auto it = m_funcMap.find(strFunc);
        if (it != m_funcMap.end()) {
            func = it->second;
        }
    }
    if (!func) {
        VELT_LOGE("ZQ Function Name is NOT valid!!");
        result["rsp"] = "func error, Your Input : " + strFunc;
        return result;
    }
    // Without "params" the operation gets null.
    result["req"] = strFunc;
    result["rsp"] = func(getMemberValue(jsonRequest, "params"));
    return result;
}

void CZQHelper::m_makeFuncMap()
{
    // The caller must hold m_listMutex. After the first build this returns at once, until
    // m_refreshDataCB clears the flag.
    if (m_bMakeFuncMap) {
        return;
    }
    using Operation = VELTOperation<Json::Value (CZQHelper::*)(const Json::Value&)>;
    // The static table is shared by all instances. VELTFillOperationMap binds its entries to this
    // instance.
    static const Operation kOperations[] = {
        {"getMVPDChList", &CZQHelper::m_getMVPDChList},
        {"getMBRChannelNumber", &CZQHelper::m_getMBRChannelNumber},
        {"getChList", &CZQHelper::m_getChList},
    };
    VELTFillOperationMap(m_funcMap, this, kOperations);
    m_bMakeFuncMap = true;
}

void CZQHelper::InitializeZQHelper()
{
    VELT_LOGI("-- Start --");
    // Restart is false, so a refresh that is already pending keeps its original deadline.
    m_startDataRefreshTimer(kRefreshDelayMs, false);
    VELT_LOGI("-- Complete --");
}

void CZQHelper::m_startDataRefreshTimer(int nInterval, bool bRestart)
{
    m_nTimerIdDataRefresh->Start(nInterval, bRestart, m_refreshDataCB, this);
}

int CZQHelper::m_refreshDataCB(void* data)
{
    CZQHelper* pThis = static_cast<CZQHelper*>(data);
    VELT_LOGI("Refresh Preview!");
    // Fired is called first, so the id is forgotten before the rebuild and a Start during the
    // rebuild arms a new timer.
    pThis->m_nTimerIdDataRefresh->Fired();
    {
        std::lock_guard<std::mutex> lock(pThis->m_listMutex);
        pThis->m_curChannelList = Json::Value();
        // Clearing the MVPD cache makes the MVPD branch send a new request instead of reusing the
        // old texts.
        pThis->m_MVPDChList = Json::Value();
        pThis->m_jsonCachedData = Json::Value();
        pThis->m_funcMap.clear();
        pThis->m_bMakeFuncMap = false;
        // The map is rebuilt before unlocking, so a concurrent CallZQHelperAPI finds it complete.
        pThis->m_makeFuncMap();
    }
    // This runs after the lock is released, because the rebuild takes m_listMutex itself.
    // Returning 0 removes the GLib source.
    pThis->m_getTunalbeChannelList();
    return 0;  // one shot
}

void CZQHelper::ZQHelperSystemKeyCallback(keynode_t* keynode, void*)
{
    const char* pKeyName = VELTChangedKeyName(keynode, "keyname is NULL", "keyname is NULL", true);
    if (pKeyName == nullptr) {
        return;
    }
    // A restart key removes any pending refresh and arms a new one. Changes at 0 s and 8 s
    // therefore give one refresh at 18 s.
    for (const auto& entry : kRestartKeys) {
        if (std::strcmp(pKeyName, entry[0]) == 0) {
            m_startDataRefreshTimer(kRefreshDelayMs, true);
            VELT_LOGI("%s", entry[1]);
        }
    }
    if (std::strcmp(pKeyName, kCountryCodeKey) == 0) {
        // A pending refresh is not postponed by a country change.
        m_startDataRefreshTimer(kRefreshDelayMs, false);
        VELT_LOGI("countrycode changed callback - end");
    }
}

int CZQHelper::TVChChangeCB(int signal, int, int, void*, void*)
{
    // Every signal returns 1; only a finished channel search arms the refresh.
    if (signal == SIGNAL_SEARCH_CHANNEL_DONE) {
        GetInstance()->m_startDataRefreshTimer(kRefreshDelayMs, false);
    }
    return 1;
}

Json::Value CZQHelper::m_getMVPDChList(const Json::Value&)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    // CallZQHelperAPI nests this answer under "rsp". The empty case therefore reads
    // {"rsp":{"rsp":"Empty"}}, and otherwise the caller gets {"mvpd_channel_array":[...]}.
    if (m_MVPDChList.isNull() || m_MVPDChList.empty()) {
        VELT_LOGI("CZQHelper::m_getMVPDChList() - Empty!!");
        Json::Value empty(Json::objectValue);
        empty["rsp"] = "Empty";
        return empty;
    }
    VELT_LOGI("CZQHelper::m_getMVPDChList() m_MVPDChList Size : %d", static_cast<int>(m_MVPDChList.size()));
    return m_MVPDChList;
}

Json::Value CZQHelper::m_getMBRChannelNumber(const Json::Value& params)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    return ZQMBRChannelNumber("CZQHelper", params, m_MBRFullChMap);
}

Json::Value CZQHelper::m_getChList(const Json::Value&)
{
    // Rebuilds on every call and ignores its params.
    return m_getTunalbeChannelList();
}

Json::Value CZQHelper::m_GetMsoConfig()
{
    // An exception gives a null config. The getters below then log their errors and give -1 or "".
    try {
        return ZQReadMsoConfig();
    } catch (const std::exception& e) {
        VELT_LOGE("receive body exception = %s", e.what());
        return Json::Value();
    }
}

int CZQHelper::m_GetSource(const Json::Value& config)
{
    int nSource = -1;
    // -1 means "source" is missing or not an integer.
    if (!getIntData(getMemberValue(config, "source"), &nSource)) {
        VELT_LOGE("get source error");
        return -1;
    }
    VELT_LOGI("nSource = [%d]", nSource);
    return nSource;
}

std::string CZQHelper::m_GetDeviceType(const Json::Value& config)
{
    std::string strDeviceType;
    if (!getStringData(getMemberValue(config, "strDeviceType"), &strDeviceType)) {
        VELT_LOGE("get strDeviceType error");
        return "";
    }
    VELT_LOGI("strDeviceType = [%s]", strDeviceType.c_str());
    return strDeviceType;
}

std::string CZQHelper::m_GetHeadend(const Json::Value& config)
{
    std::string strHeadend;
    // The success of getStringData is ignored, so the result can be empty.
    getStringData(getMemberValue(config, "strHeadend"), &strHeadend);
    VELT_LOGI("strHeadend = [%s]", strHeadend.c_str());
    return strHeadend;
}

std::string CZQHelper::m_GetLineup(const Json::Value& config)
{
    std::string strLineup;
    // Every failure kind maps to "" and differs only in its log line.
    switch (VELTConfigLineup(config, &strLineup)) {
    case EVELTLineup::NoAdditionalInfo:
        VELT_LOGE("get strAddtional error");
        return "";
    case EVELTLineup::NotJson:
        VELT_LOGE("json reader parse error");
        return "";
    case EVELTLineup::NoLineupId:
        VELT_LOGE("get strLineUpID error");
        return "";
    case EVELTLineup::Found:
        break;
    }
    VELT_LOGI("strLineup = [%s]", strLineup.c_str());
    return strLineup;
}

Json::Value CZQHelper::m_getTunalbeChannelList()
{
    const Json::Value config = m_GetMsoConfig();
    const int nSource = m_GetSource(config);
    const std::string strDeviceType = m_GetDeviceType(config);
    // The headend and lineup are read for their log lines only; the results are discarded.
    m_GetHeadend(config);
    m_GetLineup(config);
    // Configuration and status are gathered before locking, so the operator query and the status
    // reads run without holding m_listMutex.
    CVELTTVStatus* pStatus = CVELTTVStatus::GetInstance();
    const std::string strIpControl = pStatus->GetIs_ipcontrol();
    const std::string strProvider = pStatus->GetSelected_mvpd();
    const std::string strCountryCode = CountryCode();

    VELTReceiveSettings receive;
    receive.strIpControl = strIpControl;
    receive.strProvider = strProvider;
    receive.strDeviceType = strDeviceType;
    receive.nSource = nSource;

    std::lock_guard<std::mutex> lock(m_listMutex);
    // Reset to an empty array so the builders append into a fresh list. A kind that matches no
    // case returns [].
    m_curChannelList = Json::Value(Json::arrayValue);
    // This helper looks at the TV's own tuner before the operator settings.
    switch (VELTReceiveTypeOfChannelList(receive, EVELTListOrder::TunerFirst)) {
    case EVELTReceiveType::RF:
        ZQBuildRemoteList(EVELTReceiveType::RF, strCountryCode, m_curChannelList, m_MBRFullChMap);
        break;
    case EVELTReceiveType::MVPD:
        if (strCountryCode != "US") {
            VELT_LOGE("MVPD Setting, But Country is NOT US!!");
        } else if (m_MVPDChList.isNull() || m_MVPDChList.empty()) {
            m_getMVPDChannelList(strIpControl, strProvider);
        } else {
            ZQFillFromMVPD(m_MVPDChList, m_curChannelList);
        }
        break;
    case EVELTReceiveType::MBR:
        ZQBuildRemoteList(EVELTReceiveType::MBR, strCountryCode, m_curChannelList, m_MBRFullChMap);
        break;
    default:
        break;
    }
    VELT_LOGI("m_curChannelList.size : %d", static_cast<int>(m_curChannelList.size()));
    return m_curChannelList;
}

void CZQHelper::m_getMVPDChannelList(const std::string& strIpControl, const std::string& strProvider)
{
    VELT_LOGI("Setting : %s", strIpControl.c_str());
    // No request is sent unless the operator is reached over IP. The list then stays empty until
    // the next rebuild.
    if (!VELTIsOperatorOverIp(strIpControl, strProvider)) {
        return;
    }
    VELT_LOGI("IP TV : Get Channel List!! Start");
    ZQRequestMVPDList(
        [](void* pContext, const std::string& strText) { static_cast<CZQHelper*>(pContext)->m_takeMVPDList(strText); },
        this);
}

void CZQHelper::m_MVPDChannelListCallback(std::string strText)
{
    // Routes a reply to the singleton rather than to a particular instance.
    GetInstance()->m_takeMVPDList(strText);
}

void CZQHelper::m_takeMVPDList(const std::string& strText)
{
    Json::Value mvpdChList;
    // Parsing happens outside the lock. On failure, both caches stay as they were.
    if (!ZQParseMVPDAnswer("CZQHelper", strText, mvpdChList)) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_listMutex);
    // On success, the MVPD cache and the current list are both replaced, so the current list
    // becomes the box's texts.
    m_MVPDChList = mvpdChList;
    m_curChannelList = Json::Value(Json::arrayValue);
    ZQFillFromMVPD(m_MVPDChList, m_curChannelList);
}

bool CZQHelper::m_CheckZKAppAvailable()
{
    VELT_LOGI("CheckZKAppAvailable");
    try {
        was_app_info_s info;
        // The info struct is zeroed before the query. The result is true only when
        // was_get_app_info returns WAS_ERROR_NONE for kGuideAppId.
        std::memset(&info, 0, sizeof(info));
        if (was_get_app_info(kGuideAppId, &info) == WAS_ERROR_NONE) {
            VELT_LOGI("[CVELTWasMediator] was_get_app_info success");
            return true;
        }
    } catch (const std::exception& e) {
        VELT_LOGE("was_get_app_info exception: %s", e.what());
    }
    VELT_LOGE("[CVELTWasMediator] was_get_app_info fail");
    return false;
}
