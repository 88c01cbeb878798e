// First-generation tune entry point: an app names a tune type and describes a
// channel; the helper tunes the aerial tuner through the TV service (after
// aligning the TV mode with the operator configuration), hands an operator
// URL to the REST engine, sends a number to the multi-brand remote or asks the
// RVU client to tune. Any thread; proxies are made once under the holder's
// mutex, nothing else is kept between requests.
#ifndef VELT_TUNEHELPER_TUNE_HELPER_H
#define VELT_TUNEHELPER_TUNE_HELPER_H

#include "VELTExport.h"

#include <json/json.h>

#include "VELTAction.h"
#include "VELTSingleton.h"
#include "VELTTVSProxyHolder.h"

class VELT_API CVELTTuneHelper : public CVELTSingleton<CVELTTuneHelper>, public CVELTTVSProxyHolder {
    friend class CVELTSingleton<CVELTTuneHelper>;

public:
    virtual ~CVELTTuneHelper();

    Json::Value CallAPI(action& act);

    bool m_setChannel(action& act);
    bool m_setMVPDChannel(action& act);
    bool m_SetMBRChannel(action& act);
    bool m_setRVUChannel(action& act);
    bool m_getCurrentSource(ESource& eSource);

private:
    CVELTTuneHelper();

    // The service to tune for the channel description; false stops the tune.
    VELT_LOCAL bool m_chooseService(const Json::Value& channel, int nMajor, int nMinor, TCServiceId& serviceId,
                         TCService& service, bool& bFound);
    // Brings the TV mode in line with the operator configuration; only logs.
    VELT_LOCAL void m_alignTvModeWithConfig();
};

#endif
