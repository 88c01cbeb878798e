// The cached list of channels the TV can tune now (RF, MBR or MVPD), rebuilt
// ten seconds after the last change of the operator settings and when a
// channel search ends. Requests: any thread. Settings notifications and
// TV-service signals arrive on the platform's notification thread, timers on
// the GLib main loop, the operator box's reply on the internal HTTP manager's
// worker. The settings, the lists and the MVPD list each have a mutex, taken
// in that order when more than one is needed; the timers guard their own ids.
#ifndef VELT_ZQHELPER_ZQHELPER_IMP_H
#define VELT_ZQHELPER_ZQHELPER_IMP_H

#include "VELTExport.h"

#include <vconf.h>

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "VELTAction.h"
#include "VELTSingleton.h"

class CZQOneShotTimer;

class VELT_API CZQHelperImp : public CVELTSingleton<CZQHelperImp> {
    friend class CVELTSingleton<CZQHelperImp>;

public:
    using ZQFunction = std::function<Json::Value(const Json::Value&)>;

    virtual ~CZQHelperImp();

    Json::Value CallZQHelperAPI(action& act);
    void InitializeZQHelper();

    ZQFunction m_getFunc(std::string strName);

    Json::Value m_getChList(const Json::Value& params);
    Json::Value m_setRefreshInterval(const Json::Value& params);
    Json::Value m_getMBRChannelNumber(const Json::Value& params);

    static void m_VConfChangeCB(keynode_t* key, void* data);
    static int TVChChangeCB(int signal, int profile, int id, void* data, void* userdata);
    static void m_MVPDChannelListCallback(std::string strText);
    static int m_ResetCachedataCB(void* data);
    static int m_PreviewDataRefreshCB(void* data);

private:
    CZQHelperImp();

    void m_initializeZQHelperImp();
    void m_resetSavedData();
    void m_resetTimer();
    void m_initFunction();
    void m_subscribeChangeEvent();
    void m_getSettings();
    void m_getDeviceInfo();
    void m_getMSOConfig();
    void m_getProviderInfo();
    void m_initChannelMap();
    void m_requestMVPDChList();
    // The operator box's answer, on the internal manager's worker.
    VELT_LOCAL void m_takeMVPDList(const std::string& strText);
    void m_startResetCachedataTimer(int nInterval, bool bRestart);
    void m_startDataRefreshTimer(int nInterval, bool bRestart);
    void m_launchBridgeApp();
    struct ZQSettingsSnapshot {
        std::string strCountryCode;
        std::string strDeviceType;
        int32_t nSelectedSource;
    };
    VELT_LOCAL ZQSettingsSnapshot m_settingsSnapshot();
    // Builds m_curChannelList; both list mutexes are held.
    VELT_LOCAL void m_buildChannelListLocked(const ZQSettingsSnapshot& settings);

    std::map<std::string, ZQFunction> m_funcMap;
    std::atomic<bool> m_bMakeFuncMap{false};
    std::atomic<bool> m_bSubscribeVconf{false};
    std::atomic<int32_t> m_nRefreshInterval{3600000};
    Json::Value m_VanticMsoConfig;
    std::string m_strDeviceType;
    std::string m_strHeadendLineupId;
    std::string m_strCountryCode;
    int32_t m_nSelectedSource = -1;
    Json::Value m_curChannelList;
    Json::Value m_MVPDChList;
    std::map<int, std::string> m_MBRFullChMap;
    std::unique_ptr<CZQOneShotTimer> m_nTimerIdDataRefresh;     // GLib source ids, -100 = none
    std::unique_ptr<CZQOneShotTimer> m_nTimerIdResetCacheData;
    std::mutex m_settingsMutex;
    std::mutex m_listMutex;
    std::mutex m_mvpdListMutex;
    std::mutex m_initMutex;
};

#endif
