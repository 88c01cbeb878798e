/*
 * Tunes an RF channel through the TV service. In the US the "major-minor" channel number is
 * resolved to the optimum matching service. Elsewhere the program source id is mapped to a service
 * id by the broadcast match finder. Before tuning, the TV's antenna and service mode are aligned
 * with the operator configuration. VELTTuneService then switches the channel, told whether TV is
 * already the current source. The TV viewer is launched afterwards whatever the tune result was.
 */
#include "VELTRFTune.h"

#include "VELTLog.h"
#include "VELTServiceTune.h"

namespace {
const char kTuneCallerId[] = "org.vireo.rerivudo";
}  // namespace

CVELTRFTune::CVELTRFTune() : CVELTTVSProxyHolder("TUNEHELPER CreateSourceControl fail!")
{
    VELT_LOGI("CVELTRFTune::CVELTRFTune");
    m_create();
}

CVELTRFTune::~CVELTRFTune()
{
    VELT_LOGI("CVELTRFTune::~CVELTRFTune");
}

bool CVELTRFTune::RFTune(tuneInfoStruct tuneInfo)
{
    CVELTTuneHelperInfo helperInfo;
    if (helperInfo.IsUSCountry()) {
        return m_SetChannelServiceIdByChannelNumber(tuneInfo.channelNumber);
    }
    return m_SetChannelServiceIdByProgramSourceId(tuneInfo.sourceId);
}

bool CVELTRFTune::m_SetChannelServiceIdByChannelNumber(const std::string& channelNumber)
{
    VELT_LOGI("m_SetChannelBYChannelNumber(tuneInfo.channelNumber) ==  %s", channelNumber.c_str());
    int major = 0;
    int minor = 0;
    // A channel number that does not parse returns false before the navigation proxy is touched.
    if (!CVELTTuneHelperInfo::SplitChannelNumber(channelNumber, major, minor)) {
        return false;
    }
    if (!m_checkServiceNavigationproxy()) {
        VELT_LOGE("ServiceNavigationproxy is NULL");
        return false;
    }
    TCService service;
    TCServiceId serviceId = TC_SERVICE_ID_INVALID;
    // Fills service and serviceId for the major/minor pair. On failure the given text is what gets
    // logged.
    if (!m_findOptimumService(major, minor, "CVELTTuneHelper::SetChannel GetOptimumService fail", service,
                              serviceId)) {
        return false;
    }
    return m_SetChannel(serviceId);
}

bool CVELTRFTune::m_SetChannelServiceIdByProgramSourceId(const std::string& programSourceId)
{
    VELT_LOGI("m_SetChannelBYChannelNumber(tuneInfo.programSourceId) ==  %s", programSourceId.c_str());
    CVELTTuneHelperInfo helperInfo;
    // The id goes straight on to tuning. When the match finder is missing it is ~0ULL, all bits
    // set.
    return m_SetChannel(helperInfo.GetServiceIdByProgrmaId(programSourceId));
}

void CVELTRFTune::m_SyncTvMode()
{
    // The navigation object is read only after the proxy check passes; otherwise the null test
    // below ends the sync.
    IServiceNavigation* pNavigation = m_checkServiceNavigationproxy() ? m_ServiceNavigation() : nullptr;
    TSTvMode myTvMode;
    // A GetTvMode result below 1 counts as failure, and the TV mode is then left untouched.
    if (pNavigation == nullptr || pNavigation->GetTvMode(myTvMode) < 1) {
        VELT_LOGE("Failed to get GetRemoteContentConfig!!");
        return;
    }
    VELT_LOGI("!!!!!!!!!!!!!! myTvMode.antennaMode : %d", myTvMode.antennaMode);
    VELT_LOGI("!!!!!!!!!!!!!! myTvMode.serviceMode : %d", myTvMode.serviceMode);
    CVELTTuneHelperInfo helperInfo;
    // Each of these two calls fetches the operator configuration afresh.
    const int antennaMode = helperInfo.GetAntennaMode();
    const int serviceMode = helperInfo.GetServiceMode();
    // An unreadable configuration says nothing about the wanted mode; -1 is no mode to set.
    if (antennaMode < 0 || serviceMode < 0) {
        VELT_LOGE("RemoteContentConfig has no TV mode (%d, %d), the TV mode is kept", antennaMode, serviceMode);
        return;
    }
    m_alignTvMode(myTvMode, antennaMode, serviceMode);
}

bool CVELTRFTune::m_SetChannel(unsigned long long serviceId)
{
    VELT_LOGI(" serviceId === %lld ", static_cast<long long>(serviceId));
    // The mode sync returns nothing, so tuning goes ahead even when it gave up.
    m_SyncTvMode();
    ESource eTVSSource = SOURCE_TYPE_TV;
    // If the current source cannot be read, bTvCurrent is false, the same as a non-TV source.
    const bool bTvCurrent = m_getCurrentTVSource(eTVSSource) && eTVSSource == SOURCE_TYPE_TV;
    VELTServiceTune tune;
    tune.serviceId = serviceId;
    // This tuner counts a switch only from result 1 up.
    tune.nSourceSwitched = 1;
    // These log texts are handed to VELTTuneService, which uses them for its own messages.
    tune.szTvCurrent = "CVELTRFTune::SetChannel Current source is TV, eTVSSource = %d";
    tune.szNotTv = "CVELTRFTune::SetChannel Current source is not TV,use setsource API";
    tune.szNoSourceProxy = "src_ctrl_proxy is NULL ~~~~~~~~~~~~~";
    tune.szSetSourceFail = "CVELTRFTune::SetChannel SetSource fail";
    tune.szSetServiceFail = "CVELTRFTune::SetChannel SetService fail";
    // *this is passed as the proxy holder whose proxies VELTTuneService works through.
    const bool bTuned = VELTTuneService(*this, bTvCurrent, static_cast<int>(eTVSSource), tune);
    CVELTTuneHelperInfo helperInfo;
    // The launch happens after a failed tune too, and its result is not part of the return value.
    helperInfo.LaunchTVViewerByCallerId(kTuneCallerId);
    return bTuned;
}
