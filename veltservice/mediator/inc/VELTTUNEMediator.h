// Simple tuning requests of the apps: channel numbers to the TV service or the
// multi-brand remote, source switch and disconnection, picture off and on, an
// operator channel URL to the REST engine, an RVU channel to the RVU client.
// Any thread; no state of its own (it forwards to the TV-service mediator).
#ifndef VELT_MEDIATOR_TUNE_MEDIATOR_H
#define VELT_MEDIATOR_TUNE_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>

#include <string>

#include "VELTAction.h"
#include "VELTSingleton.h"
#include "VELTTVSMediator.h"

class VELT_API CVELTTuneMediator : public CVELTSingleton<CVELTTuneMediator> {
    friend class CVELTSingleton<CVELTTuneMediator>;

public:
    virtual ~CVELTTuneMediator();

    Json::Value CallTuneAPI(action& act);

    bool m_setChannelNumberInfo(int nMajor, int nMinor, int nSourceType);
    bool m_setChannel(int nMajor, int nMinor);
    bool m_setAppInfo(int nDesktopId, std::string strAppId, std::string strReserved1 = "",
                      std::string strReserved2 = "");
    bool m_disconnectSource();
    bool m_setSource(_PL_WINDOW_Source eSource, _PL_WINDOW_SEEK eSeek);
    bool m_setPictureOff(int nForce);
    bool m_setPictureNormal(int nForce);
    bool m_setMVPDChannel(action& act);
    bool m_setRVUChannel(action& act);

private:
    CVELTTuneMediator();

    VELT_LOCAL bool m_setPowerState(int nState, int nForce);
};

#endif
