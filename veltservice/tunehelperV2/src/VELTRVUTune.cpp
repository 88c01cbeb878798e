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

void CVELTRVUTune::RVUTune(tuneInfoStruct tuneInfo)
{
    m_LaunchRVUApp(tuneInfo.channelNumber);
}

void CVELTRVUTune::m_LaunchRVUApp(const std::string& channelNumber)
{
    VELTLaunchRVUClient(channelNumber);  // the tuner reports nothing
}
