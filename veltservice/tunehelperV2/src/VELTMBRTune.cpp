/*
 * Tunes a channel through the MBR path. In the US the channel number is parsed as "major" or
 * "major-minor". Elsewhere the program source id is looked up in the operator's full channel list
 * to get a major, with minor 0. The pair is then sent with the configured source type. The TV
 * viewer is launched afterwards in every case, and the result reports only whether the send was
 * accepted.
 */
#include "VELTMBRTune.h"

#include <mbr.h>

#include "VELTChannelNumber.h"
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

bool CVELTMBRTune::MBRTune(tuneInfoStruct tuneInfo)
{
    CVELTTuneHelperInfo helperInfo;
    // The country alone picks which field of tuneInfo is used; the other field is not read here.
    const bool bSent = helperInfo.IsUSCountry() ? m_SetChannelBYChannelNumber(tuneInfo.channelNumber)
                                                : m_SetChannelBYProgramSourceId(tuneInfo.sourceId);
    // Runs even when the send failed or was never attempted, and its own result does not change
    // the return value.
    helperInfo.LaunchTVViewerByCallerId(kTuneCallerId);
    return bSent;
}

bool CVELTMBRTune::m_SetChannelBYChannelNumber(const std::string& channelNumber)
{
    VELT_LOGI("m_SetChannelBYChannelNumber channelNumber = %s", channelNumber.c_str());
    int major = 0;
    int minor = 0;
    // For example, "7-2" gives major 7 and minor 2, "7" gives 7 and 0, and "abc" stops here with
    // nothing sent.
    if (!CVELTTuneHelperInfo::SplitChannelNumber(channelNumber, major, minor)) {
        return false;
    }
    CVELTTuneHelperInfo helperInfo;
    return m_SetMBRChannel(major, minor, helperInfo.GetSourceType());
}

bool CVELTMBRTune::m_SetChannelBYProgramSourceId(const std::string& programSourceId)
{
    VELT_LOGI("m_SetChannelBYProgramSourceId programSourceId = %s", programSourceId.c_str());
    CVELTTuneHelperInfo helperInfo;
    // A source id that is absent from the list yields 0, and the checks in m_SetMBRChannel decide
    // whether that is accepted.
    const int major = helperInfo.GetChannelNumberByProgramSourceId(programSourceId);
    return m_SetMBRChannel(major, 0, helperInfo.GetSourceType());
}

bool CVELTMBRTune::m_SetMBRChannel(int major, int minor, int sourceType)
{
    VELT_LOGI("m_SetMBRChannel major = %d , minor = %d", major, minor);
    VELT_LOGI("m_SetMBRChannel sourceType = %d", sourceType);
    if (!VELTIsChannelNumber(major, minor) || !VELTIsSourceNumber(sourceType, true)) {
        return false;
    }
    // A source type of -1 uses the plain send; any other accepted type goes along with the
    // channel.
    const int nRet = sourceType == -1 ? mbr_send_channel_number(major, minor)
                                      : mbr_send_channel_number_with_source_type(major, minor, sourceType);
    // The remote's answer counts by its low byte.
    return static_cast<unsigned char>(nRet) != 0;
}
