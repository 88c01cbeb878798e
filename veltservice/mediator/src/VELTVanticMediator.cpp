/*
 * Bridges app requests to the broadcast content API and the TV service. The VELTVantic functions
 * combine the operator configuration, the IP control setting and the system DTV type to classify
 * the channel source. From that class, makeTVChannelData builds a normalized channel array and
 * caches its styled text in a mutex-guarded global, which TVChannelData returns. CallVanticAPI
 * answers "getBrisenaVersion" directly and requires a string params.param for every other name,
 * dispatching through a table of member pointers. Most handlers pass that text unchanged to the
 * operator object and return its result or "error", while the channel data is built only while the
 * cache is empty.
 */
#include "VELTVanticMediator.h"

#include <BCAPI.h>
#include <TVServiceAPI.h>
#include <system_info.h>
#include <system_settings.h>

#include <cstdio>
#include <cstdlib>

#include "VELTEnvelope.h"
#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTOperatorConfig.h"
#include "VELTPlatformRead.h"
#include "VELTReceiveType.h"

namespace VELTVantic {

namespace {

// DTV type of a DVB television (1 and 2 both are).
const int kSystemInfoDtvTypeDvb = 1;

// Styled JSON of the last built channel array; empty until a build completes, and never cleared in
// this file.
std::string g_TVChannelData;
std::mutex g_TVChannelDataMutex;

// Logged when the operator object is unavailable; shared by ReadConfig and makeTVChannelData.
const char kNoOperatorObject[] = "GetRemoteContentMSOAPI is NULL !!";

// The "config" object of the operator configuration; null when unreadable.
Json::Value ReadConfig(bool& ret, bool& parsingSuccessful)
{
    VELTOperatorLogs logs;
    logs.szNoObject = kNoOperatorObject;
    const VELTOperatorAnswer answer = VELTAskOperator(EVELTOperatorCall::Configuration, EVELTRequestStyle::Styled, logs);
    ret = answer.bCalled;
    // Reset before parsing, so a failed call reports false instead of the caller's earlier value.
    parsingSuccessful = false;
    const Json::Value root = ret ? VELTOperatorAnswerJson(answer.strResult, &parsingSuccessful) : Json::Value();
    return getMemberValue(root, "config");
}

// The result of getStringData is ignored; strValue starts empty for a missing member.
std::string StringMember(const Json::Value& object, const char* name)
{
    std::string strValue;
    getStringData(getMemberValue(object, name), &strValue);
    return strValue;
}

// 16 bytes hold any int in decimal, sign included; here it formats unsigned short values of 0 to
// 65535.
std::string Decimal(int nValue)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", nValue);
    return buffer;
}

// Ends this call's use of the TV service however it leaves.
struct TVServiceUse {
    // Destroy runs when the guard's block exits, including the early return taken when service
    // creation fails.
    ~TVServiceUse() { TVServiceAPI::Destroy(); }
};

}  // namespace

std::string GetIpControl()
{
    const std::string ipControl = VELTReadSettingsString(SYSTEM_SETTINGS_KEY_IP_CONTROL).strValue;
    VELT_LOGI("GetIpControl ipControl = %s", ipControl.c_str());
    return ipControl;
}

// -1 when the configuration cannot be read or "source" is not an integer; ret and
// parsingSuccessful are only logged.
int GetCurrentSource()
{
    bool ret = false;
    bool parsingSuccessful = false;
    const Json::Value config = ReadConfig(ret, parsingSuccessful);
    int source = -1;
    if (!getIntData(getMemberValue(config, "source"), &source)) {
        source = -1;
    }
    VELT_LOGI("ret: %d, parsingSuccessful : %d, source: %d", ret, parsingSuccessful, source);
    return source;
}

// Each call asks the operator again, so GetChannelType sends two configuration requests.
std::string GetDeviceType()
{
    bool ret = false;
    bool parsingSuccessful = false;
    const Json::Value config = ReadConfig(ret, parsingSuccessful);
    const std::string deviceType = StringMember(config, "strDeviceType");
    VELT_LOGI("ret: %d, parsingSuccessful : %d, deviceType : %s", ret, parsingSuccessful, deviceType.c_str());
    return deviceType;
}

// Callers treat 0 as RF reception and any other value as MBR or IP.
int GetChannelType()
{
    VELTReceiveSettings settings;
    settings.strIpControl = GetIpControl();
    settings.strDeviceType = GetDeviceType();
    settings.nSource = GetCurrentSource();
    return VELTReceiveTypeNumber(VELTReceiveTypeOfChannelData(settings));
}

// -1 when the system info read fails.
int GetDTVType()
{
    int dtvType = -1;
    int ret = system_info_get_value_int(SYSTEM_INFO_KEY_DTV_TYPE, &dtvType);
    if (ret != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("get data error: ret = %d", ret);
        dtvType = -1;
    }
    VELT_LOGI("dtvType = [%d]", dtvType);
    return dtvType;
}

// Sends {"activityID":0,"program source id":id} as styled text; a null finder or a false return
// gives an empty string.
std::string GetTCServiceIdByProgramSourceID(const std::string& id)
{
    IBCMatchFinder* pFinder = BCAPI::GetMatchFinder();
    if (pFinder == nullptr) {
        VELT_LOGE("GetMatchFinder is NULL !!");
        return std::string();
    }
    Json::Value request(Json::objectValue);
    request["activityID"] = 0;
    request["program source id"] = id;
    std::string strResult;
    bool ret = pFinder->GetTVServiceIdByProgramSourceId(VELTStyledJson(request), strResult);
    VELT_LOGI("ret : %d, strResult = %s", ret, strResult.c_str());
    return ret ? strResult : std::string();
}

// Prefers "str_channel_number". Otherwise, for RF only, joins major and minor, so "7" and "1" give
// "7-1", and each such fallback reads the channel type again. Any other channel type gives an
// empty string.
std::string GetChannelNumber(Json::Value& channel)
{
    std::string strNumber;
    if (getStringData(getMemberValue(channel, "str_channel_number"), &strNumber)) {
        return strNumber;
    }
    if (GetChannelType() == 0) {
        return StringMember(channel, "str_major") + "-" + StringMember(channel, "str_minor");
    }
    return std::string();
}

// Finds the service for in.umd_channel.source_id and writes its channel, major and minor numbers
// into out as decimal strings. out is left untouched on any failure, and exceptions are caught so
// the caller's loop goes on.
void GetDVBEpgTunAble(Json::Value& in, Json::Value& out)
{
    try {
        const Json::Value& sourceIdValue = getMemberValue(getMemberValue(in, "umd_channel"), "source_id");
        if (sourceIdValue.isNull()) {
            return;
        }
        const std::string sourceId = sourceIdValue.asString();
        VELT_LOGI("sourceID=%s", sourceId.c_str());
        Json::Value answer;
        const bool parsingSuccessful = VELTParseJson(GetTCServiceIdByProgramSourceID(sourceId), answer);
        const unsigned long long TCServiceId_ullData =
            std::strtoull(answer["TCServiceId"].asString().c_str(), nullptr, 10);
        VELT_LOGI("parsingSuccessful: %d, TCServiceId_ullData = %llu", parsingSuccessful, TCServiceId_ullData);

        TCServiceData data;
        int nRet = 0;
        {
            TVServiceUse use;
            IService* pService = nullptr;
            if (TVServiceAPI::CreateService(pService) != 0 || pService == nullptr) {
                VELT_LOGE("service_proxy create fails!!");
                return;
            }
            TCCriteriaHelper criteria;
            criteria.Fetch(SERVICE_DATA_CHANNEL_NUMBER);
            criteria.Fetch(SERVICE_DATA_MAJOR_NUMBER);
            criteria.Fetch(SERVICE_DATA_MINOR_NUMBER);
            criteria.Where(SERVICE_DATA_SERVICE_ID, TCServiceId_ullData);
            nRet = pService->FindService(criteria, data, 1);
        }
        VELT_LOGI("01 nRet = %d", nRet);
        // A result below 1 is treated as no match, and out stays empty.
        if (nRet < 1) {
            return;
        }
        unsigned short nChannel = 0;
        unsigned short nMajor = 0;
        unsigned short nMinor = 0;
        data.Get(SERVICE_DATA_CHANNEL_NUMBER, nChannel);
        data.Get(SERVICE_DATA_MAJOR_NUMBER, nMajor);
        data.Get(SERVICE_DATA_MINOR_NUMBER, nMinor);
        const std::string strChannel = Decimal(nChannel);
        const std::string strMajor = Decimal(nMajor);
        const std::string strMinor = Decimal(nMinor);
        out["str_channel_number"] = strChannel;
        out["str_major"] = strMajor;
        out["str_minor"] = strMinor;
        // Carries the major number; makeTVChannelData copies this member into ch_number.
        out["channel_number"] = strMajor;
        VELT_LOGI("01 CHANNEL_NUMBER = %s MAJOR = %s MINOR = %s", strChannel.c_str(), strMajor.c_str(),
                  strMinor.c_str());
    } catch (const Json::LogicError&) {
        VELT_LOGE("json parse logic error");
    } catch (const std::exception&) {
        VELT_LOGE("exception happen");
    }
}

// Returns without touching the cache when the operator is absent, the call fails or parsing fails.
// RF asks for the tunable list, any other type for the full list.
void makeTVChannelData()
{
    if (!VELTOperatorAvailable()) {
        VELT_LOGE("%s", kNoOperatorObject);
        return;
    }
    const int channelType = GetChannelType();
    if (channelType == 0) {
        VELT_LOGI("it is RF");
    } else {
        VELT_LOGI("it is MBR or IP");
    }
    VELTOperatorLogs logs;
    logs.szNoObject = kNoOperatorObject;
    const VELTOperatorAnswer answer =
        VELTAskOperator(channelType == 0 ? EVELTOperatorCall::TunableChannelList : EVELTOperatorCall::FullChannelList,
                        EVELTRequestStyle::Styled, logs);
    const bool bListed = answer.bCalled;
    const std::string& res = answer.strResult;
    VELT_LOGI("res = %s", res.c_str());
    bool parsingSuccessful = false;
    const Json::Value root = VELTOperatorAnswerJson(res, &parsingSuccessful);
    // A list the content server did not give is no empty list: keep what
    // there was, so a later request asks again.
    if (!bListed || !parsingSuccessful) {
        VELT_LOGE("channel list not available, g_TVChannelData is kept");
        return;
    }
    const Json::Value& chArray = getMemberValue(root, "channel_array");
    const int dtvType = GetDTVType();
    const std::string channelTypeText = channelType == 0 ? "RF" : "MBR";
    VELT_LOGI("parsingSuccessful : %d, channelType = %s", parsingSuccessful, channelTypeText.c_str());
    VELT_LOGI("01 dtvType = %d SystemInfoDtvTypeDvb =%d", dtvType, kSystemInfoDtvTypeDvb);

    // For example, dtvType 2 with channel type 0 takes the per-channel service lookup, while
    // dtvType 1 with IP reception uses GetChannelNumber.
    const bool bDVBAerial = (dtvType == 1 || dtvType == 2) && channelTypeText == "RF";
    // A missing "channel_array" gives 0 entries, yet {"channel_array":[]} is still cached; that
    // text is non-empty, so m_MakeTVChannelData will not rebuild it.
    const Json::ArrayIndex nSize = chArray.isArray() ? chArray.size() : 0;
    if (bDVBAerial) {
        VELT_LOGI("chArray.size()=%d", static_cast<int>(nSize));
    }
    Json::Value entries(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < nSize; ++i) {
        Json::Value element = chArray[i];
        Json::Value chNumber;
        if (bDVBAerial) {
            VELT_LOGI("i = %d", static_cast<int>(i));
            Json::Value in;
            in["umd_channel"]["source_id"] = getMemberValue(element, "str_program_source_id");
            Json::Value out;
            GetDVBEpgTunAble(in, out);
            // When the lookup failed, out has no "channel_number", and ch_number gets whatever
            // getMemberValue yields for a missing member.
            chNumber = getMemberValue(out, "channel_number");
        } else {
            chNumber = GetChannelNumber(element);
        }
        Json::Value entry(Json::objectValue);
        entry["ch_type"] = channelTypeText;
        entry["ch_name"] = getMemberValue(element, "str_channel_name");
        entry["ch_number"] = chNumber;
        entry["icon_url"] = getMemberValue(element, "str_icon_url");
        entry["major"] = getMemberValue(element, "str_major");
        entry["minor"] = getMemberValue(element, "str_minor");
        entry["source_id"] = getMemberValue(element, "str_program_source_id");
        entry["url_index"] = getMemberValue(element, "str_url_index");
        entry["virtual_svc_id"] = "";
        entries.append(entry);
    }
    Json::Value data(Json::objectValue);
    data["channel_array"] = entries;
    const std::string text = VELTStyledJson(data);
    VELT_LOGI("makeTVChannelData g_TVChannelData = %s", text.c_str());
    // Only the assignment is locked, so TVChannelData readers see either the old text or the new
    // one whole.
    std::lock_guard<std::mutex> lock(g_TVChannelDataMutex);
    g_TVChannelData = text;
}

std::string TVChannelData()
{
    std::lock_guard<std::mutex> lock(g_TVChannelDataMutex);
    return g_TVChannelData;
}

}  // namespace VELTVantic

namespace {

// The string "error" when ret is false, otherwise the result text.
Json::Value ResultOrError(bool ret, const std::string& strResult)
{
    return ret ? Json::Value(strResult) : Json::Value("error");
}

// The app's own request text goes to the operator object unchanged.
Json::Value CallMSO(EVELTOperatorCall eCall, const std::string& strParam)
{
    VELTOperatorLogs logs;
    logs.szNoObject = "GetRemoteContentMSOAPI is NULL !!";
    const VELTOperatorAnswer answer = VELTAskOperator(eCall, strParam, logs);
    // Without the operator object the reply is "error" whatever the call reported.
    return answer.bObject ? ResultOrError(answer.bCalled, answer.strResult) : Json::Value("error");
}

}  // namespace

CVELTVanticMediator::CVELTVanticMediator()
{
    VELT_LOGI("CVELTVanticMediator::CVELTVanticMediator");
}

CVELTVanticMediator::~CVELTVanticMediator() = default;

Json::Value CVELTVanticMediator::CallVanticAPI(action& act)
{
    VELT_LOGI("CVELTVanticMediator::CallVanticAPI IN");
    const Json::Value jsonRequest = act.jsonRequest;
    std::string strFunc;
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    VELT_LOGI("func = %s", strFunc.c_str());
    Json::Value jsonResult(Json::objectValue);
    jsonResult["req"] = strFunc;
    // Needs no params. The return of GetVersion is ignored, and its text is sent as it was left.
    if (strFunc == "getBrisenaVersion") {
        IBCRemoteContent* pRemote = BCAPI::GetRemoteContentAPI();
        if (pRemote == nullptr) {
            VELT_LOGE("GetRemoteContentAPI is NULL !!");
            jsonResult["rsp"] = "error";
            return jsonResult;
        }
        std::string strResult;
        pRemote->GetVersion(strResult);
        VELT_LOGI("strResult = %s", strResult.c_str());
        jsonResult["rsp"] = strResult;
        return jsonResult;
    }
    const Json::Value& params = getMemberValue(jsonRequest, "params");
    // These checks come before the table lookup, so an unknown name with bad params reports the
    // params error rather than "error".
    if (!params.isObject()) {
        jsonResult["rsp"] = "params error";
        return jsonResult;
    }
    std::string strParam;
    if (!getStringData(getMemberValue(params, "param"), &strParam)) {
        jsonResult["rsp"] = "param error";
        return jsonResult;
    }
    using Operation = VELTOperation<Json::Value (CVELTVanticMediator::*)(const std::string&)>;
    // In the order the operation name is compared.
    static const Operation kOperations[] = {
        {"getRemoteContentConfig", &CVELTVanticMediator::m_GetRemoteContentConfig},
        {"getFullChannelList", &CVELTVanticMediator::m_GetFullChannelList},
        {"getTunableChannelList", &CVELTVanticMediator::m_GetTunableChannelList},
        {"makeTVChannelData", &CVELTVanticMediator::m_MakeTVChannelData},
        {"getServiceIdFromOnTVProviderAndService", &CVELTVanticMediator::m_GetServiceIdFromOnTVProviderAndService},
        {"getTCServiceIdByProgramSourceID", &CVELTVanticMediator::m_GetTCServiceIdByProgramSourceID},
        {"setDeepLink", &CVELTVanticMediator::m_SetDeepLink},
    };
    const Operation* operation = VELTFindOperation(kOperations, strFunc);
    // An unknown name gives "error", with "req" still set.
    jsonResult["rsp"] = operation != nullptr ? (this->*operation->handler)(strParam) : Json::Value("error");
    return jsonResult;
}

Json::Value CVELTVanticMediator::m_GetRemoteContentConfig(const std::string& strParam)
{
    return CallMSO(EVELTOperatorCall::Configuration, strParam);
}

Json::Value CVELTVanticMediator::m_GetFullChannelList(const std::string& strParam)
{
    return CallMSO(EVELTOperatorCall::FullChannelList, strParam);
}

Json::Value CVELTVanticMediator::m_GetTunableChannelList(const std::string& strParam)
{
    return CallMSO(EVELTOperatorCall::TunableChannelList, strParam);
}

Json::Value CVELTVanticMediator::m_MakeTVChannelData(const std::string& /*strParam*/)
{
    // Concurrent first requests build the list once.
    std::lock_guard<std::mutex> lock(m_BuildMutex);
    if (VELTVantic::TVChannelData().empty()) {
        VELTVantic::makeTVChannelData();
    }
    const std::string text = VELTVantic::TVChannelData();
    return text.empty() ? Json::Value("error") : Json::Value(text);
}

Json::Value CVELTVanticMediator::m_GetServiceIdFromOnTVProviderAndService(const std::string& strParam)
{
    IBCVirtualChannels* pVirtual = BCAPI::GetVirtualChannelsAPI();
    if (pVirtual == nullptr) {
        VELT_LOGE("GetVirtualChannelsAPI is NULL !!");
        return "error";
    }
    std::string strResult;
    const bool ret = pVirtual->GetServiceIdOfProviderService(strParam, strResult);
    return ResultOrError(ret, strResult);
}

Json::Value CVELTVanticMediator::m_GetTCServiceIdByProgramSourceID(const std::string& strParam)
{
    IBCMatchFinder* pFinder = BCAPI::GetMatchFinder();
    if (pFinder == nullptr) {
        VELT_LOGE("GetMatchFinder is NULL !!");
        return "error";
    }
    std::string strResult;
    const bool ret = pFinder->GetTVServiceIdByProgramSourceId(strParam, strResult);
    return ResultOrError(ret, strResult);
}

Json::Value CVELTVanticMediator::m_SetDeepLink(const std::string& strParam)
{
    IBCVirtualChannels* pVirtual = BCAPI::GetVirtualChannelsAPI();
    if (pVirtual == nullptr) {
        VELT_LOGE("GetVirtualChannelsAPI is NULL !!");
        // This text is distinct from the plain "error" of a failed SetDeepLink, so the two cases
        // can be told apart.
        return "error- Vantic NOT SUPPORT 4.0";
    }
    VELT_LOGI("strParam : %s", strParam.c_str());
    if (!pVirtual->SetDeepLink(strParam)) {
        return "error";
    }
    VELT_LOGI("setDeepLink success!");
    return "success";
}
