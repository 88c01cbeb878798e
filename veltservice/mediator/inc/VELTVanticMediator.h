// The content-server client for apps: version, operator configuration,
// channel lists, id conversions, deep links, and the normalised TV channel
// list built once. CallVanticAPI: any thread; building the channel list is
// serialised by m_BuildMutex, the built text is guarded by its own mutex.
#ifndef VELT_MEDIATOR_VANTIC_MEDIATOR_H
#define VELT_MEDIATOR_VANTIC_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>

#include <mutex>
#include <string>

#include "VELTAction.h"
#include "VELTSingleton.h"

class VELT_API CVELTVanticMediator : public CVELTSingleton<CVELTVanticMediator> {
    friend class CVELTSingleton<CVELTVanticMediator>;

public:
    virtual ~CVELTVanticMediator();

    Json::Value CallVanticAPI(action& act);

private:
    CVELTVanticMediator();

    // Each answers the "rsp" of one operation for the app's request text.
    VELT_LOCAL Json::Value m_GetRemoteContentConfig(const std::string& strParam);
    VELT_LOCAL Json::Value m_GetFullChannelList(const std::string& strParam);
    VELT_LOCAL Json::Value m_GetTunableChannelList(const std::string& strParam);
    VELT_LOCAL Json::Value m_MakeTVChannelData(const std::string& strParam);
    VELT_LOCAL Json::Value m_GetServiceIdFromOnTVProviderAndService(const std::string& strParam);
    VELT_LOCAL Json::Value m_GetTCServiceIdByProgramSourceID(const std::string& strParam);
    VELT_LOCAL Json::Value m_SetDeepLink(const std::string& strParam);

    std::mutex m_BuildMutex;
};

// What the channel list is made of. Any thread; no shared state but the list text.
namespace VELTVantic {

VELT_API std::string GetIpControl();
VELT_API int GetCurrentSource();
VELT_API std::string GetDeviceType();
// 0 aerial tuner, 1 multi-brand remote, 2 operator IP control, -1 not known.
VELT_API int GetChannelType();
VELT_API int GetDTVType();
VELT_API std::string GetTCServiceIdByProgramSourceID(const std::string& id);
VELT_API std::string GetChannelNumber(Json::Value& channel);
VELT_API void GetDVBEpgTunAble(Json::Value& in, Json::Value& out);
// Builds the channel list and stores it as g_TVChannelData, replacing what was there.
VELT_API void makeTVChannelData();
// The stored channel list text; empty until built. The library's own.
VELT_LOCAL std::string TVChannelData();

}  // namespace VELTVantic

#endif
