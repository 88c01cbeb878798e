/*
 * Tunes through an operator box's local REST tune service. First the TV source is switched to the
 * configured source type. Then a request URL is built from the base, the operator name, "/tune/"
 * and the major part of the channel number. That request is sent through the REST mediator.
 * Success needs both the source switch and an answer of exactly "success". The source switch
 * happens before the request is checked, so a refused request still leaves the source set.
 */
#include "VELTMVPDTune.h"

#include "VELTAction.h"
#include "VELTChannelRequests.h"
#include "VELTLog.h"
#include "VELTRestMediator.h"

namespace {

const char kOperatorBoxBase[] = "http://127.0.0.1:4000/api/v1/";
const char kTuneAppId[] = "com.zelmora.tv.rerivudo";

// Path pieces of the box's tune service: the operator a plain name, the
// channel a decimal number, so neither can leave the path or the box.
bool IsOperatorName(const std::string& text)
{
    return !text.empty() &&
           text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
               std::string::npos;
}

bool IsDecimal(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

CVELTMVPDTune::CVELTMVPDTune() : CVELTTVSProxyHolder("TUNEHELPER CreateSourceControl fail!")
{
    VELT_LOGI("CVELTMVPDTune::CVELTMVPDTune");
    m_create();
}

CVELTMVPDTune::~CVELTMVPDTune()
{
    VELT_LOGI("CVELTMVPDTune::~CVELTMVPDTune");
}

bool CVELTMVPDTune::MVPDTune(tuneInfoStruct tuneInfo)
{
    // Only the text before the first '-' is used: "12-1" gives "12", and "12" stays "12".
    const std::string major = m_GetMajor(tuneInfo.channelNumber);
    CVELTTuneHelperInfo helperInfo;
    const bool bSource = m_setSource(helperInfo.GetSourceType(), kTuneAppId);
    const Json::Value request = m_MakeJson(helperInfo.GetMVPDType(), major);
    if (request.isNull()) {
        return false;
    }
    // m_MVPDTune is called first, so the request is sent even when the source switch failed.
    return m_MVPDTune(request) && bSource;
}

std::string CVELTMVPDTune::m_GetMajor(const std::string& channelNumber)
{
    // SplitFunction always returns at least one piece (an empty string gives one empty piece), so
    // front() always has an element.
    return CVELTTuneHelperInfo::SplitFunction(channelNumber, '-').front();
}

bool CVELTMVPDTune::m_setSource(int eSource, const std::string& appId)
{
    // A source of -1 (configuration unreadable) is no source either.
    if (eSource < SOURCE_TYPE_TV || eSource > SOURCE_TYPE_MAX) {
        VELT_LOGE("SetSource failed eTVSource= %d is invalid", eSource);
        return false;
    }
    // The range check above guarantees that the cast gives a valid ESource.
    return m_setSourceOnly(static_cast<ESource>(eSource), appId);
}

Json::Value CVELTMVPDTune::m_MakeJson(const std::string& strOperator, const std::string& strMajor)
{
    // Both pieces end up inside the URL path. An empty operator, one with '/' or '.', or a major
    // such as "12a" builds nothing.
    if (!IsOperatorName(strOperator) || !IsDecimal(strMajor)) {
        VELT_LOGE("m_MakeJson refuses operator [%s] channel [%s]", strOperator.c_str(), strMajor.c_str());
        // A null value tells MVPDTune that no request was built.
        return Json::Value();
    }
    // For example, operator "dish" and major "12" give the base followed by "dish/tune/12".
    const std::string strUrl = kOperatorBoxBase + strOperator + "/tune/" + strMajor;
    VELT_LOGI("m_MakeJson === %s", strUrl.c_str());
    return VELTMakeChannelUrlRequest(strUrl);
}

bool CVELTMVPDTune::m_MVPDTune(const Json::Value& request)
{
    VELT_LOGI("CVELTTuneHelper::m_setMVPDChannel");
    CVELTRestMediator* pRestMediator = CVELTRestMediator::GetInstance();
    if (pRestMediator == nullptr) {
        VELT_LOGE("pRestMediator is NULL, please check it!");
        return false;
    }
    action act;
    act.nReserved = 2;
    act.jsonRequest = request;
    // Any other answer, including an empty one, counts as a failure.
    return pRestMediator->CallRestAPI(act) == "success";
}
