// Settings-store reads and writes, and change subscriptions that come back as
// "VconfCallback" events. CallVconfAPI: any thread, no lock. Subscriptions: any
// thread, serialised by the list mutex. m_VconfCB: the store's notification
// thread, no lock.
#ifndef VELT_MEDIATOR_VCONF_MEDIATOR_H
#define VELT_MEDIATOR_VCONF_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>
#include <vconf.h>

#include <mutex>
#include <string>
#include <vector>

#include "VELTAction.h"
#include "VELTSingleton.h"

struct VCONF_CB_HDL {
    std::string strKey;
    void* pUserData;
};

class VELT_API CVELTVconfMediator : public CVELTSingleton<CVELTVconfMediator> {
    friend class CVELTSingleton<CVELTVconfMediator>;

public:
    virtual ~CVELTVconfMediator();

    Json::Value CallVconfAPI(action& act);
    Json::Value CallVconfAPI2(Json::Value request);

    int m_SubscribeKeyChanged(std::string key, void* userData);
    int m_UnsubscribeKeyChanged(std::string key, void* userData);

    static void m_VconfCB(keynode_t* keynode, void* userData);

private:
    CVELTVconfMediator() = default;

    std::vector<VCONF_CB_HDL> m_SubscribedKeyList;
    std::mutex m_SubscribedKeyListMutex;
};

#endif
