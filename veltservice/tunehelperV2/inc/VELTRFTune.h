// Tunes a channel on the TV's own aerial/cable tuner. Made on the stack for
// one request; one thread at a time. Its proxies are its own (see the holder).
#ifndef VELT_TUNEHELPERV2_RF_TUNE_H
#define VELT_TUNEHELPERV2_RF_TUNE_H

#include "VELTExport.h"

#include <string>

#include "VELTTVSProxyHolder.h"
#include "VELTTuneHelperInfo.h"

class VELT_API CVELTRFTune : public CVELTTVSProxyHolder {
public:
    CVELTRFTune();
    ~CVELTRFTune() override;

    // True when the TV took the channel.
    bool RFTune(tuneInfoStruct tuneInfo);

private:
    bool m_SetChannelServiceIdByChannelNumber(const std::string& channelNumber);
    bool m_SetChannelServiceIdByProgramSourceId(const std::string& programSourceId);
    bool m_SetChannel(unsigned long long serviceId);
    // Brings the TV mode to the operator configuration's antenna and service mode.
    VELT_LOCAL void m_SyncTvMode();
};

#endif
