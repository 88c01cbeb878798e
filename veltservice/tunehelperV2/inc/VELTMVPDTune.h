// Tunes an operator box over IP: switches to its source and sends the tune
// request to the box's service on the loopback interface. Made on the stack
// for one request; one thread at a time. Its proxies are its own (see the holder).
#ifndef VELT_TUNEHELPERV2_MVPD_TUNE_H
#define VELT_TUNEHELPERV2_MVPD_TUNE_H

#include "VELTExport.h"

#include <json/json.h>

#include <string>

#include "VELTTVSProxyHolder.h"
#include "VELTTuneHelperInfo.h"

class VELT_API CVELTMVPDTune : public CVELTTVSProxyHolder {
public:
    CVELTMVPDTune();
    ~CVELTMVPDTune() override;

    // True when the source was set and the tune request handed to the engine.
    bool MVPDTune(tuneInfoStruct tuneInfo);

    // The REST request for the box; null when operator or major cannot form a
    // path of the box's tune service.
    static Json::Value m_MakeJson(const std::string& strOperator, const std::string& strMajor);

private:
    std::string m_GetMajor(const std::string& channelNumber);
    bool m_setSource(int eSource, const std::string& appId);
    bool m_MVPDTune(const Json::Value& request);
};

#endif
