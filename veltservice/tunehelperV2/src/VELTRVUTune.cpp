/*
 * Tunes by launching the RVU client with the channel number exactly as given. Any non-negative
 * launch result counts as success.
 */
#include "VELTRVUTune.h"

#include "VELTChannelRequests.h"
#include "VELTLog.h"

CVELTRVUTune::CVELTRVUTune()
{
    VELT_LOGI("CVELTRVUTune::CVELTRVUTune");
}

CVELTRVUTune::~CVELTRVUTune()
{
    VELT_LOGI("CVELTRVUTune::~CVELTRVUTune");
}

bool CVELTRVUTune::RVUTune(tuneInfoStruct tuneInfo)
{
    return m_LaunchRVUApp(tuneInfo.channelNumber);
}

bool CVELTRVUTune::m_LaunchRVUApp(const std::string& channelNumber)
{
    return VELTLaunchRVUClient(channelNumber) >= 0;
}
