#include "VELTMBRTune.h"

#include <mbr.h>

#include "VELTLog.h"

namespace {
const char kTuneCallerId[] = "org.vireo.rerivudo";
}  // namespace

CVELTMBRTune::CVELTMBRTune()
{
    VELT_LOGI("CVELTMBRTune::CVELTMBRTune");
}

CVELTMBRTune::~CVELTMBRTune()
{
    VELT_LOGI("CVELTMBRTune::~CVELTMBRTune");
}

void CVELTMBRTune::MBRTune(tuneInfoStruct tuneInfo)
{
    CVELTTuneHelperInfo helperInfo;
    if (helperInfo.IsUSCountry()) {
        m_SetChannelBYChannelNumber(tuneInfo.channelNumber);
    } else {
        m_SetChannelBYProgramSourceId(tuneInfo.sourceId);
    }
    helperInfo.LaunchTVViewerByCallerId(kTuneCallerId);
}

void CVELTMBRTune::m_SetChannelBYChannelNumber(const std::string& channelNumber)
{
    VELT_LOGI("m_SetChannelBYChannelNumber channelNumber = %s", channelNumber.c_str());
    int major = 0;
    int minor = 0;
    if (!CVELTTuneHelperInfo::SplitChannelNumber(channelNumber, major, minor)) {
        return;
    }
    CVELTTuneHelperInfo helperInfo;
    m_SetMBRChannel(major, minor, helperInfo.GetSourceType());
}

void CVELTMBRTune::m_SetChannelBYProgramSourceId(const std::string& programSourceId)
{
    VELT_LOGI("m_SetChannelBYProgramSourceId programSourceId = %s", programSourceId.c_str());
    CVELTTuneHelperInfo helperInfo;
    const int major = helperInfo.GetChannelNumberByProgramSourceId(programSourceId);
    m_SetMBRChannel(major, 0, helperInfo.GetSourceType());
}

void CVELTMBRTune::m_SetMBRChannel(int major, int minor, int sourceType)
{
    VELT_LOGI("m_SetMBRChannel major = %d , minor = %d", major, minor);
    VELT_LOGI("m_SetMBRChannel sourceType = %d", sourceType);
    if (sourceType == -1) {
        mbr_send_channel_number(major, minor);
    } else {
        mbr_send_channel_number_with_source_type(major, minor, sourceType);
    }
}
