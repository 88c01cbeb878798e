/*
 * Turns a tuning request into a JSON answer. CallTuneAPI reads the "func" name and the "params"
 * member, finds the matching entry in kTuneOperations and stores that entry's boolean under "rsp",
 * beside the name under "req". Each entry unpacks its own parameters and calls one member method.
 * That method asks the shared CVELTTVSMediator instance to change source or channel, sends a
 * channel number through mbr, sets the device power state, or hands a channel URL or number on.
 * Entries that need parameters answer false without calling when "params" could not be read.
 */
#include "VELTTUNEMediator.h"

#include <device_power.h>
#include <mbr.h>

#include <cstdlib>

#include "VELTChannelRequests.h"
#include "VELTDispatch.h"
#include "VELTEnvelope.h"
#include "VELTJsonMember.h"
#include "VELTChannelNumber.h"
#include "VELTLog.h"

namespace {

// A member read as a whole number where requests may hold anything: a
// missing or non-numeric member counts as 0 (jsoncpp's asInt would throw
// for text and for numbers out of range).
int NumberOrZero(const Json::Value& value)
{
    // isInt is checked first so that asInt cannot throw; anything it rejects, text such as "5"
    // included, yields 0.
    if (value.isInt()) {
        return value.asInt();
    }
    return 0;
}

// The text member "params"[name] of a request; false when missing.
bool ReadParamText(const action& act, const char* name, std::string* out)
{
    // Reads from the raw request rather than from the parsed params copy, and returns
    // getStringData's answer.
    return getStringData(getMemberValue(getMemberValue(act.jsonRequest, "params"), name), out);
}

// One request as the operations see it; bParams: "params" was an object or array.
struct TuneRequest {
    CVELTTuneMediator& self;
    action& act;
    const Json::Value& params;
    bool bParams;
};

using TuneOperation = VELTOperation<bool (*)(const TuneRequest&)>;

// Parameters are read and logged before bParams is tested, so the log shows them even when the
// call is skipped. Example: {"source":3,"seek":-1} calls m_setSource(3, PL_WINDOW_SEEK_NONE),
// while a missing "seek" reads as 0 and is passed as seek 0, since only an explicit -1 is mapped.
bool SetSource(const TuneRequest& r)
{
    const int nSource = NumberOrZero(getMemberValue(r.params, "source"));
    int nSeek = NumberOrZero(getMemberValue(r.params, "seek"));
    if (nSeek == -1) {
        nSeek = PL_WINDOW_SEEK_NONE;
    }
    VELT_LOGI("eWindowSource = %d, eSeek = %d", nSource, nSeek);
    return r.bParams &&
           r.self.m_setSource(static_cast<_PL_WINDOW_Source>(nSource), static_cast<_PL_WINDOW_SEEK>(nSeek));
}

// In the order the operation name is compared.
const TuneOperation kTuneOperations[] = {
    {"setChannelNumberInfo",
     [](const TuneRequest& r) {
         int nMajor = 0;
         int nMinor = 0;
         // -1 is the value that m_setChannelNumberInfo takes as no source type, which picks the
         // plain mbr_send_channel_number.
         int nSource = -1;
         getIntData(getMemberValue(r.params, "major"), &nMajor);
         getIntData(getMemberValue(r.params, "minor"), &nMinor);
         getIntData(getMemberValue(r.params, "source"), &nSource);
         return r.bParams && r.self.m_setChannelNumberInfo(nMajor, nMinor, nSource);
     }},
    {"setChannel",
     [](const TuneRequest& r) {
         return r.bParams && r.self.m_setChannel(NumberOrZero(getMemberValue(r.params, "major")),
                                                 NumberOrZero(getMemberValue(r.params, "minor")));
     }},
    {"setAppInfo",
     [](const TuneRequest& r) {
         std::string strDesktopId;
         std::string strAppId;
         getStringData(getMemberValue(r.params, "desktopid"), &strDesktopId);
         getStringData(getMemberValue(r.params, "appid"), &strAppId);
         // desktopid arrives as text and is parsed in base 10; text that does not begin with
         // digits gives 0.
         return r.bParams &&
                r.self.m_setAppInfo(static_cast<int>(std::strtol(strDesktopId.c_str(), nullptr, 10)), strAppId);
     }},
    {"disconnectSource", [](const TuneRequest& r) { return r.self.m_disconnectSource(); }},
    {"setSource", SetSource},
    {"setPictureOff", [](const TuneRequest& r) { return r.self.m_setPictureOff(0); }},
    {"setPictureNormal", [](const TuneRequest& r) { return r.self.m_setPictureNormal(0); }},
    {"setMVPDChannel", [](const TuneRequest& r) { return r.bParams && r.self.m_setMVPDChannel(r.act); }},
    {"setRVUChannel", [](const TuneRequest& r) { return r.bParams && r.self.m_setRVUChannel(r.act); }},
};

}  // namespace

CVELTTuneMediator::CVELTTuneMediator() = default;
CVELTTuneMediator::~CVELTTuneMediator() = default;

// An unknown name still gets an answer, with only "req" set and no "rsp". A missing or non-text
// "func" gives the error envelope instead.
Json::Value CVELTTuneMediator::CallTuneAPI(action& act)
{
    const Json::Value jsonRequest = act.jsonRequest;
    std::string strFunc;
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    VELT_LOGI("func = %s", strFunc.c_str());
    Json::Value params;
    const bool bParams = getJsonData(getMemberValue(jsonRequest, "params"), &params);
    Json::Value jsonResult(Json::objectValue);

    const TuneOperation* operation = VELTFindOperation(kTuneOperations, strFunc);
    if (operation != nullptr) {
        const TuneRequest request{*this, act, params, bParams};
        // Assigning the handler's bool makes "rsp" a JSON boolean.
        jsonResult["rsp"] = operation->handler(request);
    }
    jsonResult["req"] = strFunc;
    return jsonResult;
}

// Channel and source numbers are checked first, so a rejected number never reaches mbr. Example:
// an answer of 256 has low byte 0 and counts as failure, while 1 or 257 count as success.
bool CVELTTuneMediator::m_setChannelNumberInfo(int nMajor, int nMinor, int nSourceType)
{
    if (!VELTIsChannelNumber(nMajor, nMinor) || !VELTIsSourceNumber(nSourceType, true)) {
        return false;
    }
    const int nRet = nSourceType == -1 ? mbr_send_channel_number(nMajor, nMinor)
                                       : mbr_send_channel_number_with_source_type(nMajor, nMinor, nSourceType);
    VELT_LOGI("ret of mbr_send_channel_number = %d", nRet);
    // The remote's answer counts by its low byte.
    return static_cast<unsigned char>(nRet) != 0;
}

bool CVELTTuneMediator::m_setChannel(int nMajor, int nMinor)
{
    // The result is whatever CVELTTVSMediator::SetChannel reports; that method passes major and
    // minor together to its optimum-service lookup.
    const bool bRet = CVELTTVSMediator::GetInstance()->SetChannel(nMajor, nMinor);
    VELT_LOGI("ret of SetChannel = %d", bRet);
    return bRet;
}

bool CVELTTuneMediator::m_setAppInfo(int nDesktopId, std::string strAppId, std::string, std::string)
{
    VELT_LOGI("desktopid = %d, appid = %s", nDesktopId, strAppId.c_str());
    return true;
}

bool CVELTTuneMediator::m_disconnectSource()
{
    // Major -1 makes SetSourcenMajor switch without looking up a channel. With
    // PL_WINDOW_SOURCE_NOT_TVSERVICE as the target, this deactivates the TV-service source.
    const bool bRet = CVELTTVSMediator::GetInstance()->SetSourcenMajor(PL_WINDOW_SOURCE_NOT_TVSERVICE, -1);
    VELT_LOGI("ret of disconnectSource = %d", bRet);
    return bRet;
}

bool CVELTTuneMediator::m_setSource(_PL_WINDOW_Source eSource, _PL_WINDOW_SEEK eSeek)
{
    const bool bRet = CVELTTVSMediator::GetInstance()->SetSourcenSeek(eSource, eSeek);
    VELT_LOGI("ret of Source = %d", bRet);
    return bRet;
}

bool CVELTTuneMediator::m_setPowerState(int nState, int nForce)
{
    // Only DEVICE_ERROR_NONE counts as success; any other code is logged and turned into false.
    const int nError = device_power_set_state(nState, nForce);
    if (nError != DEVICE_ERROR_NONE) {
        VELT_LOGE("Failed to set power state. error(%d)", nError);
        return false;
    }
    return true;
}

bool CVELTTuneMediator::m_setPictureOff(int nForce)
{
    // Both picture entries in kTuneOperations pass force 0.
    return m_setPowerState(POWER_STATE_PICTURE_OFF, nForce);
}

bool CVELTTuneMediator::m_setPictureNormal(int nForce)
{
    return m_setPowerState(POWER_STATE_NORMAL, nForce);
}

bool CVELTTuneMediator::m_setMVPDChannel(action& act)
{
    std::string strChURL;
    // "churl" is read from the params of act.jsonRequest. A request whose params failed
    // getJsonData never gets here, because the bParams check rejects it first. A missing URL and
    // an empty URL both give false.
    if (!ReadParamText(act, "churl", &strChURL)) {
        VELT_LOGE("fail to get strChURL!");
        return false;
    }
    if (strChURL.empty()) {
        VELT_LOGE("strChURL is empty!!");
        return false;
    }
    VELT_LOGI("CVELTTUNEMediator::m_setMVPDChannel IN, strChURL = %s", strChURL.c_str());
    // Once the URL has been handed on, the answer is true; nothing returned by VELTSendChannelUrl
    // decides it.
    VELTSendChannelUrl(act, strChURL);
    return true;
}

bool CVELTTuneMediator::m_setRVUChannel(action& act)
{
    std::string strChNum;
    if (!ReadParamText(act, "chnum", &strChNum)) {
        VELT_LOGE("fail to get strChURL!");
        return false;
    }
    if (strChNum.empty()) {
        VELT_LOGE("strChURL is empty!!");
        return false;
    }
    VELT_LOGI("CVELTTUNEMediator::m_setRVUChannel IN, strChNum = %s", strChNum.c_str());
    // Only a negative launch result counts as failure; zero and above mean success.
    if (VELTLaunchRVUClient(strChNum) < 0) {
        VELT_LOGE("[VELTActionManager][moveStoreDetailPage] AUL launch failed");
        return false;
    }
    return true;
}
