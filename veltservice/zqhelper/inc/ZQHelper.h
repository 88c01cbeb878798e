// The first-generation channel-list helper: the same question as CZQHelperImp,
// answered by rebuilding the list on every request, refreshed by one 10-second
// timer after operator-setting changes (forwarded by CZQHelperImp) and channel
// searches. Requests: any thread; the timer runs on the GLib main loop, the
// operator box's reply on the internal HTTP manager's worker. The lists and
// the function map are guarded by the helper's mutex.
#ifndef VELT_ZQHELPER_ZQHELPER_H
#define VELT_ZQHELPER_ZQHELPER_H

#include "VELTExport.h"

#include <vconf.h>

#include <json/json.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "VELTAction.h"
#include "VELTSingleton.h"

class CZQOneShotTimer;

class VELT_API CZQHelper : public CVELTSingleton<CZQHelper> {
    friend class CVELTSingleton<CZQHelper>;

public:
    using ZQFunction = std::function<Json::Value(const Json::Value&)>;

    virtual ~CZQHelper();

    Json::Value CallZQHelperAPI(action& act);
    void InitializeZQHelper();

    void ZQHelperSystemKeyCallback(keynode_t* keynode, void* userdata);
    static int TVChChangeCB(int signal, int profile, int id, void* data, void* userdata);
    static void m_MVPDChannelListCallback(std::string strText);
    static int m_refreshDataCB(void* data);

    Json::Value m_getMVPDChList(const Json::Value& params);
    Json::Value m_getMBRChannelNumber(const Json::Value& params);
    Json::Value m_getChList(const Json::Value& params);
    Json::Value m_getTunalbeChannelList();
    bool m_CheckZKAppAvailable();

private:
    CZQHelper();

    VELT_LOCAL void m_makeFuncMap();
    void m_startDataRefreshTimer(int nInterval, bool bRestart);
    void m_getMVPDChannelList(const std::string& strIpControl, const std::string& strProvider);
    // The operator box's answer, on the internal manager's worker.
    VELT_LOCAL void m_takeMVPDList(const std::string& strText);

    // Operator configuration, read afresh for every list.
    Json::Value m_GetMsoConfig();
    int m_GetSource(const Json::Value& config);
    std::string m_GetDeviceType(const Json::Value& config);
    std::string m_GetHeadend(const Json::Value& config);
    std::string m_GetLineup(const Json::Value& config);

    std::map<std::string, ZQFunction> m_funcMap;
    bool m_bMakeFuncMap = false;
    Json::Value m_curChannelList;
    Json::Value m_MVPDChList;
    std::mutex m_listMutex;
    Json::Value m_jsonCachedData;
    std::map<int, std::string> m_MBRFullChMap;
    std::unique_ptr<CZQOneShotTimer> m_nTimerIdDataRefresh;  // GLib source id, -100 = none
};

#endif
