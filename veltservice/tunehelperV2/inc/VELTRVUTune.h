// Hands a channel to the RVU client application. Stateless; any thread.
#ifndef VELT_TUNEHELPERV2_RVU_TUNE_H
#define VELT_TUNEHELPERV2_RVU_TUNE_H

#include "VELTExport.h"

#include <string>

#include "VELTTuneHelperInfo.h"

class VELT_API CVELTRVUTune {
public:
    CVELTRVUTune();
    ~CVELTRVUTune();

    // True when the RVU client was launched.
    bool RVUTune(tuneInfoStruct tuneInfo);

private:
    bool m_LaunchRVUApp(const std::string& channelNumber);
};

#endif
