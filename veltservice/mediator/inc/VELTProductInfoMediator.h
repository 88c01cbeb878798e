// Facts about the product (identifiers, versions, capabilities, composite
// records) and the numbered system-configuration keys. CallProductInfoAPI: any
// thread, no lock; the handler map is filled once in the constructor and only
// read afterwards. Listener registration and the settings-store callback
// serialise on the listener mutex.
#ifndef VELT_MEDIATOR_PRODUCT_INFO_MEDIATOR_H
#define VELT_MEDIATOR_PRODUCT_INFO_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>
#include <vconf.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "VELTAction.h"
#include "VELTCreateMessage.h"
#include "VELTSingleton.h"

class VELT_API CVELTProductInfoMediator : public CVELTSingleton<CVELTProductInfoMediator> {
    friend class CVELTSingleton<CVELTProductInfoMediator>;

public:
    virtual ~CVELTProductInfoMediator();

    Json::Value CallProductInfoAPI(action& act);

    // Registration with the settings store, made by the host.
    bool m_AddSystemConfigChangeListener(int key, void* userData);
    bool m_RemoveSystemConfigChangeListener(int key, void* userData);
    // The configuration key whose path begins path, or -1.
    int m_ConvertPrdinfoKey(const char* path);
    static void m_PrdinfoChangedVconfCb(keynode_t* keynode, void* userData);

private:
    CVELTProductInfoMediator();

    Json::Value m_GetDuid(action& act);
    Json::Value m_GetPsid(action& act);
    Json::Value m_GetSmartTVServerType(action& act);
    Json::Value m_GetSmartTVServerVersion(action& act);
    Json::Value m_IsUDPanelSupported(action& act);
    Json::Value m_GetFirmware(action& act);
    Json::Value m_GetModelCode(action& act);
    Json::Value m_GetModel(action& act);
    Json::Value m_GetTunerEpop(action& act);
    Json::Value m_IsSoccerModeEnabled(action& act);
    Json::Value m_GetRealModel(action& act);
    Json::Value m_IsTtvSupported(action& act);
    Json::Value m_GetNoGlass3dSupport(action& act);
    Json::Value m_GetLocalSet(action& act);
    Json::Value m_GetSystemConfig(action& act);
    Json::Value m_SetSystemConfig(action& act);
    Json::Value m_AddSystemConfigListener(action& act);
    Json::Value m_RemoveSystemConfigListener(action& act);
    Json::Value m_GetMenuValue(action& act);
    Json::Value m_IsTVSPicSizeResized(action& act);
    Json::Value m_GetMobileZQInfo(action& act);
    Json::Value m_GetMobileZQTuneInfo(action& act);
    Json::Value m_GetIOTDeviceInfo(action& act);
    Json::Value m_GetSerialNumber(action& act);

    VELT_LOCAL Json::Value m_ConfigListenerRequest(action& act, bool bAdd);

    // Keyed by the handler table's literals, which answers share as their "req".
    std::map<std::string_view, Json::Value (CVELTProductInfoMediator::*)(action&)> m_HandlerMap;
    CVELTCreateMessage m_Message;
    std::set<std::string> m_RegisteredPaths;
    std::mutex m_ListenerMutex;
};

#endif
