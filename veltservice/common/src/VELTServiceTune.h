// Tuning to a service, written once for every user of the TV-service
// proxies (the TV-service mediator, the tune helper, the aerial tuner): with
// the TV current, the navigation sets the service; otherwise the source
// control switches to the TV with that service. Each caller passes what it
// logs and from which result a switch counts. The caller's thread; the
// holder's proxies are its own.
#ifndef VELT_COMMON_SERVICE_TUNE_H
#define VELT_COMMON_SERVICE_TUNE_H

#include <TVServiceAPI.h>

#include <string>

#include "VELTTVSProxyHolder.h"

// How one caller tunes a service and what it logs on the way. Each text is
// logged only when given.
struct VELTServiceTune {
    TCServiceId serviceId = TC_SERVICE_ID_INVALID;
    const TCService* pService = nullptr;  // a found service, set as it is; nullptr: set by id
    std::string strAppId = "NoAppId";
    int nSourceSwitched = 0;                 // set-source results from here up count as switched
    const char* szTvCurrent = nullptr;       // info, "%d" the current source: the TV is current
    const char* szNotTv = nullptr;           // info, "%d" the current source: it is not
    const char* szNoSourceProxy = nullptr;   // error: no source-control proxy, checked first
    const char* szSetSourceFail = nullptr;   // error, "%llu" the service id
    const char* szSetServiceFail = nullptr;  // error
};

// nCurrentSource only goes into the log.
bool VELTTuneService(CVELTTVSProxyHolder& holder, bool bTvCurrent, int nCurrentSource, const VELTServiceTune& tune);

#endif
