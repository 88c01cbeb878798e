// Tunes the external box the multi-brand remote drives. Stateless; any thread.
#ifndef VELT_TUNEHELPERV2_MBR_TUNE_H
#define VELT_TUNEHELPERV2_MBR_TUNE_H

#include <string>

#include "VELTTuneHelperInfo.h"

class CVELTMBRTune {
public:
    CVELTMBRTune();
    ~CVELTMBRTune();

    void MBRTune(tuneInfoStruct tuneInfo);

private:
    void m_SetChannelBYChannelNumber(const std::string& channelNumber);
    void m_SetChannelBYProgramSourceId(const std::string& programSourceId);
    void m_SetMBRChannel(int major, int minor, int sourceType);
};

#endif
