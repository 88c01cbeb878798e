/*
 * Takes a "setChannel" request, reads params.tuneType and runs the matching handler on the whole
 * action; each handler reads params.channel again. Antenna picks a service id, aligns the TV mode
 * with the operator configuration, then tunes through VELTTuneService. MVPD forwards a channel
 * URL, MBR sends a major/minor number to the remote, and RVU launches the RVU client with a
 * channel number. The proxies come from the holder and are built once, in the singleton's
 * constructor; nothing else is kept between requests.
 */
#include "VELTTuneHelper.h"

#include <BCAPI.h>
#include <mbr.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "VELTChannelRequests.h"
#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTOperatorConfig.h"
#include "VELTChannelNumber.h"
#include "VELTLog.h"
#include "VELTServiceTune.h"

namespace {

// Marks that the request carried no "source". It is kept apart from -1, which a request may send
// itself and which m_SetMBRChannel handles as "current source".
const int kSourceAbsent = -1000;

// Returns params.channel of the request by reference, so callers use it only while act is alive.
const Json::Value& ChannelOf(const action& act)
{
    return getMemberValue(getMemberValue(act.jsonRequest, "params"), "channel");
}

}  // namespace

// m_create runs once for the singleton; the string is the holder's log text for a failed
// source-control proxy.
CVELTTuneHelper::CVELTTuneHelper() : CVELTTVSProxyHolder("TUNEHELPER CreateSourceControl fail!")
{
    m_create();
}

CVELTTuneHelper::~CVELTTuneHelper() = default;

Json::Value CVELTTuneHelper::CallAPI(action& act)
{
    VELT_LOGI("CVELTTuneHelper::CallAPI");
    const Json::Value jsonRequest = act.jsonRequest;
    Json::Value jsonResult(Json::objectValue);
    std::string strFunc;
    Json::Value params;
    std::string strTuneType;
    // Each failed check stores an error string in "rsp". A dispatched request stores the handler's
    // bool instead, and an unknown tuneType leaves "rsp" unset. "req" is always set, and is empty
    // when "func" was unreadable.
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        jsonResult["rsp"] = "func error";
    } else if (strFunc != "setChannel") {
        jsonResult["rsp"] = "func setChannel func name error";
    } else if (!getJsonData(getMemberValue(jsonRequest, "params"), &params)) {
        jsonResult["rsp"] = "param error";
    } else if (!getStringData(getMemberValue(params, "tuneType"), &strTuneType)) {
        jsonResult["rsp"] = "tuneType error";
    } else {
        VELT_LOGI("tuneType = %s", strTuneType.c_str());
        using TuneType = VELTOperation<bool (CVELTTuneHelper::*)(action&)>;
        // In the order the tune type is compared.
        static const TuneType kTuneTypes[] = {
            {"Antenna", &CVELTTuneHelper::m_setChannel},
            {"MVPD", &CVELTTuneHelper::m_setMVPDChannel},
            {"MBR", &CVELTTuneHelper::m_SetMBRChannel},
            {"RVU", &CVELTTuneHelper::m_setRVUChannel},
        };
        if (const TuneType* tuneType = VELTFindOperation(kTuneTypes, strTuneType)) {
            // The handler gets the full action, not params, because each handler reads the channel
            // through ChannelOf.
            jsonResult["rsp"] = (this->*tuneType->handler)(act);
        } else {
            VELT_LOGE("Not matched tuneType");
        }
    }
    jsonResult["req"] = strFunc;
    return jsonResult;
}

bool CVELTTuneHelper::m_getCurrentSource(ESource& eSource)
{
    return m_getCurrentTVSource(eSource);
}

// Priority is an explicit serviceId, then a programId resolved by the match finder, then the
// optimum service for major/minor. bFound is true only in the last case, the only one that fills
// service.
bool CVELTTuneHelper::m_chooseService(const Json::Value& channel, int nMajor, int nMinor, TCServiceId& serviceId,
                                      TCService& service, bool& bFound)
{
    std::string strServiceId;
    std::string strProgramId;
    getStringData(getMemberValue(channel, "serviceId"), &strServiceId);
    getStringData(getMemberValue(channel, "programId"), &strProgramId);
    VELT_LOGI("CVELTTuneHelper programId == %s", strProgramId.c_str());
    bFound = false;
    if (!strServiceId.empty()) {
        VELT_LOGI("CVELTTuneHelper::SetChannel serviceId is not empty");
        // Unsigned parse: service ids use all 64 bits.
        serviceId = std::strtoull(strServiceId.c_str(), nullptr, 0);
        return true;
    }
    if (!strProgramId.empty()) {
        VELT_LOGI("CVELTTuneHelper::SetChannel serviceId is empty && programId is not empty");
        IBCMatchFinder* pMatchFinder = BCAPI::GetMatchFinder();
        if (pMatchFinder == nullptr) {
            VELT_LOGE("VELTTuneHelper setAntenna GetMatchFinder is NULL !!");
            return false;
        }
        // Starts invalid, so if the finder writes nothing the tune goes ahead with
        // TC_SERVICE_ID_INVALID; the finder's answer is not checked.
        uint64_t nId = TC_SERVICE_ID_INVALID;
        pMatchFinder->ProgramIdToServiceId(0, strProgramId, nId);
        serviceId = nId;
        VELT_LOGI("CVELTTuneHelper(TCServiceId)strtoll(root[TCServicdId].c_str() =[%llu]", serviceId);
        return true;
    }
    VELT_LOGI("CVELTTuneHelper::SetChannel serviceId is empty && programId is empty");
    if (!m_findOptimumService(nMajor, nMinor, "CVELTTuneHelper::SetChannel GetOptimumService fail", service,
                              serviceId)) {
        return false;
    }
    bFound = true;
    return true;
}

void CVELTTuneHelper::m_alignTvModeWithConfig()
{
    TSTvMode myTvMode;
    // A GetTvMode answer below 1 counts as failure, and the mode is left as it is.
    if (m_ServiceNavigation()->GetTvMode(myTvMode) < 1) {
        return;
    }
    VELT_LOGI("!!!!!!!!!!!!!! myTvMode.antennaMode : %d", myTvMode.antennaMode);
    VELT_LOGI("!!!!!!!!!!!!!! myTvMode.serviceMode : %d", myTvMode.serviceMode);
    const VELTOperatorAnswer answer = VELTAskOperator(EVELTOperatorCall::Configuration, EVELTRequestStyle::OneLine);
    // A missing operator object returns silently; a failed call to it is logged.
    if (!answer.bObject) {
        return;
    }
    if (!answer.bCalled) {
        VELT_LOGE("Failed to get GetRemoteContentConfig!!");
        return;
    }
    VELT_LOGI("strResult = %s", answer.strResult.c_str());
    try {
        // asInt on a missing key gives 0. For a value it cannot convert it throws, which the catch
        // below logs, and the mode is then left unchanged.
        const Json::Value config = VELTOperatorConfigOf(answer.strResult);
        if (!config.isObject()) {
            VELT_LOGE("get RemoteContentConfig error");
            return;
        }
        m_alignTvMode(myTvMode, config["antennaMode"].asInt(), config["serviceMode"].asInt());
    } catch (const std::exception& e) {
        VELT_LOGE("receive body exception = %s", e.what());
    }
}

bool CVELTTuneHelper::m_setChannel(action& act)
{
    const Json::Value& channel = ChannelOf(act);
    if (!channel.isObject()) {
        VELT_LOGE("VELTTuneHelper failed get json data");
        return false;
    }
    int nMajor = 0;
    int nMinor = 0;
    // Both major and minor are required here even when serviceId or programId would choose the
    // service.
    if (!getIntData(getMemberValue(channel, "major"), &nMajor) ||
        !getIntData(getMemberValue(channel, "minor"), &nMinor)) {
        VELT_LOGE("VELTTuneHelper failed get major");
        return false;
    }
    VELT_LOGI("CVELTTuneHelper::SetChannel IN, major = %d, minor = %d", nMajor, nMinor);
    if (!m_checkTuneProxies("CVELTTuneHelper::SetChannel Serviceproxy is NULL",
                            "CVELTTuneHelper::SetChannel SourceControlproxy is NULL",
                            "CVELTTuneHelper::SetChannel ServiceNavigationproxy is NULL")) {
        return false;
    }
    TCServiceId serviceId = TC_SERVICE_ID_INVALID;
    TCService service;
    bool bFound = false;
    if (!m_chooseService(channel, nMajor, nMinor, serviceId, service, bFound)) {
        return false;
    }
    VELT_LOGI("CVELTTuneHelper::SetChannel SERVICE_ID=[%llu]", serviceId);
    // Runs before the current source is read, so the mode is set before any source switch.
    m_alignTvModeWithConfig();

    ESource eTVSSource = SOURCE_TYPE_TV;
    // A failed source query counts as not TV, so VELTTuneService takes its set-source path.
    const bool bTvCurrent = m_getCurrentSource(eTVSSource) && eTVSSource == SOURCE_TYPE_TV;
    VELTServiceTune tune;
    tune.serviceId = serviceId;
    // The full service is passed only when the optimum search filled it; otherwise only the id is.
    tune.pService = bFound ? &service : nullptr;
    tune.szTvCurrent = "CVELTTuneHelper::SetChannel Current source is TV, eTVSSource = %d";
    tune.szNotTv = "CVELTTuneHelper::SetChannel Current source is not TV,use setsource API";
    tune.szSetSourceFail = "CVELTTuneHelper::SetChannel SetSource fail";
    tune.szSetServiceFail = "CVELTTuneHelper::SetChannel SetService fail";
    return VELTTuneService(*this, bTvCurrent, static_cast<int>(eTVSSource), tune);
}

bool CVELTTuneHelper::m_setMVPDChannel(action& act)
{
    VELT_LOGI("CVELTTuneHelper::m_setMVPDChannel");
    std::string strChURL;
    // The URL must be a non-empty string; the whole action goes on with it.
    if (!getStringData(getMemberValue(ChannelOf(act), "url"), &strChURL)) {
        VELT_LOGE("fail to get channel!");
        return false;
    }
    if (strChURL.empty()) {
        VELT_LOGE("strChURL is empty!!");
        return false;
    }
    VELT_LOGI("CVELTTuneHelper::m_setMVPDChannel IN, strChURL = %s", strChURL.c_str());
    return VELTSendChannelUrl(act, strChURL);
}

bool CVELTTuneHelper::m_SetMBRChannel(action& act)
{
    const Json::Value& channel = ChannelOf(act);
    if (!channel.isObject()) {
        return false;
    }
    int nMajor = 0;
    int nMinor = 0;
    int nSource = kSourceAbsent;
    // Missing major or minor stay 0 and are judged only by VELTIsChannelNumber; "source" is
    // optional.
    getIntData(getMemberValue(channel, "major"), &nMajor);
    getIntData(getMemberValue(channel, "minor"), &nMinor);
    getIntData(getMemberValue(channel, "source"), &nSource);
    VELT_LOGI("CVELTTuneHelper::m_SetMBRChannel major = %d", nMajor);
    VELT_LOGI("CVELTTuneHelper::m_SetMBRChannel minor = %d", nMinor);
    if (!VELTIsChannelNumber(nMajor, nMinor) || (nSource != kSourceAbsent && !VELTIsSourceNumber(nSource, true))) {
        return false;
    }

    ESource eCurrent = SOURCE_TYPE_TV;
    int nRet = 0;
    // When the current source is unknown or no source was sent, the number goes without a source
    // type and -1 is logged. A source of -1, or one equal to the current source, also sends
    // without one. Any other valid source, e.g. 3 while another source is current, calls
    // mbr_send_channel_number_with_source_type(major, minor, 3).
    if (!m_getCurrentSource(eCurrent) || nSource == kSourceAbsent) {
        nSource = -1;
        nRet = mbr_send_channel_number(nMajor, nMinor);
    } else if (nSource == -1 || nSource == eCurrent) {
        nRet = mbr_send_channel_number(nMajor, nMinor);
    } else {
        nRet = mbr_send_channel_number_with_source_type(nMajor, nMinor, nSource);
    }
    VELT_LOGI("CVELTTuneHelper::m_SetMBRChannel nSourceType = %d", nSource);
    VELT_LOGI("CVELTTuneHelper::m_SetMBRChannel ret of mbr_send_channel_number = %d", nRet);
    // The remote's answer counts by its low byte.
    return static_cast<unsigned char>(nRet) != 0;
}

bool CVELTTuneHelper::m_setRVUChannel(action& act)
{
    std::string strChNum;
    if (!getStringData(getMemberValue(ChannelOf(act), "chNum"), &strChNum)) {
        VELT_LOGE("fail to get strChNum!");
        return false;
    }
    if (strChNum.empty()) {
        VELT_LOGE("strChNum is empty!!");
        return false;
    }
    // Only a negative launch answer fails. chNum must be a non-empty string and is passed
    // unchecked.
    if (VELTLaunchRVUClient(strChNum) < 0) {
        VELT_LOGE("[VELTTuneHelper][moveStoreDetailPage] AUL launch failed");
        return false;
    }
    return true;
}
