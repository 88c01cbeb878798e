// Service version, language-change subscriptions and the callback of the
// host's GLib timers. CallUtilAPI: any thread, no lock. Subscriptions: any
// thread, serialised by the list mutex. m_VconfCB: the store's notification
// thread, no lock. m_TimerCB, m_ClearTimerData and m_vTimerList: the GLib
// main-loop thread only, no lock.
#ifndef VELT_MEDIATOR_UTIL_MEDIATOR_H
#define VELT_MEDIATOR_UTIL_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>
#include <vconf.h>

#include <mutex>
#include <string>
#include <vector>

#include "VELTAction.h"
#include "VELTSingleton.h"

struct TIMER_DATA {
    int nTimerID;
    int eType;  // 1: one-shot; anything else repeats
    int nDelay;
    unsigned int hdl;  // GLib source id on the default main context
};

class VELT_API CVELTUtilMediator : public CVELTSingleton<CVELTUtilMediator> {
    friend class CVELTSingleton<CVELTUtilMediator>;

public:
    virtual ~CVELTUtilMediator();

    Json::Value CallUtilAPI(action& act);

    int m_SubscribeKeyChanged(void* userData);
    int m_UnsubscribeKeyChanged(void* userData);
    static void m_VconfCB(keynode_t* keynode, void* userData);

    // A GSourceFunc: the callback of every timer the host arms; timer is a heap TIMER_DATA.
    // A one-shot timer's record is released here, a repeating one's by its owner.
    static int m_TimerCB(void* timer);
    bool m_ClearTimerData(int nTimerID);

    std::string m_getVELTVersion();

    // Filled by the host's timer code; main-loop thread only.
    std::vector<TIMER_DATA> m_vTimerList;

private:
    CVELTUtilMediator();

    std::vector<void*> m_SubscribedKeyList;
    std::mutex m_SubscribedKeyListMutex;
};

#endif
