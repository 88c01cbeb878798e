// Opens a Zapline channel in the TV viewer or sets a deep link into it.
// Stateless; any thread.
#ifndef VELT_TUNEHELPERV2_ZAPLINE_TUNE_H
#define VELT_TUNEHELPERV2_ZAPLINE_TUNE_H

#include "VELTExport.h"

#include <string>

#include "VELTTuneHelperInfo.h"

class VELT_API CVELTZaplineTune {
public:
    CVELTZaplineTune();
    ~CVELTZaplineTune();

    bool setDeepLinkZaplineChannel(zaplineParamStruct& param);

private:
    std::string m_GetServiceId(const zaplineParamStruct& param);
};

#endif
