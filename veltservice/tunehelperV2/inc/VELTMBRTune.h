// Tunes the external box the multi-brand remote drives. Stateless; any thread.
#ifndef VELT_TUNEHELPERV2_MBR_TUNE_H
#define VELT_TUNEHELPERV2_MBR_TUNE_H

#include "VELTExport.h"

#include <string>

#include "VELTTuneHelperInfo.h"

class VELT_API CVELTMBRTune {
public:
    CVELTMBRTune();
    ~CVELTMBRTune();

    // True when the remote took the channel number.
    bool MBRTune(tuneInfoStruct tuneInfo);

private:
    bool m_SetChannelBYChannelNumber(const std::string& channelNumber);
    bool m_SetChannelBYProgramSourceId(const std::string& programSourceId);
    bool m_SetMBRChannel(int major, int minor, int sourceType);
};

#endif
