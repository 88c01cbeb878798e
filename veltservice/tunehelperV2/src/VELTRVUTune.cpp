#include "VELTRVUTune.h"

#include <aul.h>

#include "VELTLaunchBundle.h"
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
    VELTBundlePtr args = VELTMakeBundle({{"shef_type", "tune"}, {"shef_value", channelNumber}});
    if (!args) {
        return;
    }
    aul_launch_app("org.vireo.RVUCApp", args.get());
}
