/*
 * Dispatches tune requests. CallAPI reads "func" and "params" from an action's JSON and, holding
 * one mutex, runs setChannel or setZaplineChannel. setChannel merges channelNumber and sourceId
 * into the stored m_tuneInfo, checks the field the country needs, and calls the tuner mapped to
 * the configured tune device type. setZaplineChannel fills m_stZaplineParam and hands it to the
 * Zapline tuner. Replies are objects with "rsp" and "req". Each tuner object is created for one
 * call and destroyed after it.
 */
#include "VELTTuneHelperV2.h"

#include "VELTEnvelope.h"
#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTLog.h"
#include "VELTMBRTune.h"
#include "VELTMVPDTune.h"
#include "VELTRFTune.h"
#include "VELTRVUTune.h"
#include "VELTZaplineTune.h"

CVELTTuneHelperV2::CVELTTuneHelperV2()
{
    VELT_LOGI("CVELTTuneHelperV2::CVELTTuneHelperV2");
    // The map has to be filled before any request is dispatched, because m_CallFuctionByTunetype
    // only looks up in it.
    m_InitCheckTuneTypeMap();
}

CVELTTuneHelperV2::~CVELTTuneHelperV2() = default;

void CVELTTuneHelperV2::m_InitCheckTuneTypeMap()
{
    // Device types with no entry here, such as TUNE_DEVICE_TYPE_UNKNOWN, make setChannel answer
    // false.
    m_stTuneTypeMap[TUNE_DEVICE_TYPE_RF] = &CVELTTuneHelperV2::m_Tune_RF;
    m_stTuneTypeMap[TUNE_DEVICE_TYPE_MBR] = &CVELTTuneHelperV2::m_Tune_MBR;
    m_stTuneTypeMap[TUNE_DEVICE_TYPE_MVPD] = &CVELTTuneHelperV2::m_Tune_MVPD;
    m_stTuneTypeMap[TUNE_DEVICE_TYPE_RVU] = &CVELTTuneHelperV2::m_Tune_RVU;
}

Json::Value CVELTTuneHelperV2::CallAPI(action& act)
{
    VELT_LOGI("CVELTTuneHelperV2::CallAPI");
    const Json::Value jsonRequest = act.jsonRequest;
    std::string strFunc;
    // A missing or non-string "func" returns before the lock is taken, and the reply gets no
    // "req".
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    // Serialises whole requests, so m_tuneInfo and m_stZaplineParam, which persist between
    // requests, never see two at once.
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    Json::Value jsonResult(Json::objectValue);
    const Json::Value& params = getMemberValue(jsonRequest, "params");
    // In the order the operation name is compared; each logs its line first.
    static const struct {
        const char* szFunc;
        Json::Value (CVELTTuneHelperV2::*handler)(const Json::Value&);
        const char* szLine;
    } kOperations[] = {
        {"setChannel", &CVELTTuneHelperV2::m_checkTuneParameter, "setChannel"},
        {"setZaplineChannel", &CVELTTuneHelperV2::m_checkZaplineParameter, "m_checkZaplineParameter"},
    };
    // The operation is looked up only when params is an object; otherwise the reply is "param
    // error".
    const auto* operation = params.isObject() ? VELTFindOperation(kOperations, strFunc) : nullptr;
    if (!params.isObject()) {
        jsonResult["rsp"] = "param error";
    } else if (operation != nullptr) {
        VELT_LOGI("%s", operation->szLine);
        // The handler's object replaces jsonResult, and "req" is added to it afterwards.
        jsonResult = (this->*operation->handler)(params);
    } else {
        jsonResult["rsp"] = "function is error";
    }
    // For example, {"func":"setChannel","params":{"channelNumber":"7-2"}} gives {"rsp":true or
    // false,"req":"setChannel"}.
    jsonResult["req"] = strFunc;
    return jsonResult;
}

Json::Value CVELTTuneHelperV2::m_checkTuneParameter(const Json::Value& params)
{
    Json::Value jsonResult(Json::objectValue);
    std::string strChannelNumber;
    std::string strSourceId;
    const bool bChannelNumber = getStringData(getMemberValue(params, "channelNumber"), &strChannelNumber);
    const bool bSourceId = getStringData(getMemberValue(params, "sourceId"), &strSourceId);
    // At least one of the two must be present as a string; either alone is enough.
    if (!bChannelNumber && !bSourceId) {
        jsonResult["rsp"] = "channelNumber and sourceId error";
        return jsonResult;
    }
    // What a request leaves out stays as the previous one set it.
    if (bChannelNumber) {
        m_tuneInfo.channelNumber = strChannelNumber;
    }
    if (bSourceId) {
        m_tuneInfo.sourceId = strSourceId;
    }
    VELT_LOGI("m_tuneInfo.channelNumber = %s", m_tuneInfo.channelNumber.c_str());
    VELT_LOGI("m_tuneInfo.sourceId = %s", m_tuneInfo.sourceId.c_str());
    // The check uses the merged values. A non-US request that carries only channelNumber passes if
    // an earlier request left a sourceId.
    if (!m_CheckCountry(m_tuneInfo)) {
        jsonResult["rsp"] = "US need to channel number, the other country need to programSourceId";
        return jsonResult;
    }
    // Here "rsp" is a boolean, while the error replies above put text in it.
    jsonResult["rsp"] = m_CallFuctionByTunetype(m_tuneInfo);
    return jsonResult;
}

bool CVELTTuneHelperV2::m_CheckCountry(const tuneInfoStruct& tuneInfo)
{
    CVELTTuneHelperInfo helperInfo;
    return helperInfo.IsUSCountry() ? !tuneInfo.channelNumber.empty() : !tuneInfo.sourceId.empty();
}

bool CVELTTuneHelperV2::m_CallFuctionByTunetype(const tuneInfoStruct& tuneInfo)
{
    CVELTTuneHelperInfo helperInfo;
    // The device type comes from the operator configuration on each request.
    auto it = m_stTuneTypeMap.find(helperInfo.GetTuneDeviceType());
    if (it == m_stTuneTypeMap.end()) {
        return false;
    }
    // The tuner's own outcome: a channel that tuned nothing is no success.
    return (this->*(it->second))(tuneInfo);
}

Json::Value CVELTTuneHelperV2::m_checkZaplineParameter(const Json::Value& params)
{
    static const struct {
        const char* key;
        std::string zaplineParamStruct::*field;
        const char* error;
    } kFields[] = {
        {"linkType", &zaplineParamStruct::linkType, "setZaplineChannel linkType error"},
        {"providerId", &zaplineParamStruct::providerId, "setZaplineChannel providerId error"},
        {"serviceId", &zaplineParamStruct::serviceId, "setZaplineChannel serviceId error"},
        {"programId", &zaplineParamStruct::programId, "setZaplineChannel programId error"},
    };
    Json::Value jsonResult(Json::objectValue);
    for (const auto& field : kFields) {
        // Fields are read in table order, and the first one missing is reported. Fields read
        // before it stay written in m_stZaplineParam.
        if (!getStringData(getMemberValue(params, field.key), &(m_stZaplineParam.*field.field))) {
            jsonResult["rsp"] = field.error;
            return jsonResult;
        }
    }
    CVELTZaplineTune zaplineTune;
    // setDeepLinkZaplineChannel also writes TCServiceId into m_stZaplineParam.
    jsonResult["rsp"] = zaplineTune.setDeepLinkZaplineChannel(m_stZaplineParam);
    return jsonResult;
}

bool CVELTTuneHelperV2::m_Tune_RF(tuneInfoStruct tuneInfo)
{
    // A fresh tuner is built on every call, so the RF and MVPD tuners set up their proxy holder
    // each time.
    CVELTRFTune tuner;
    return tuner.RFTune(tuneInfo);
}

bool CVELTTuneHelperV2::m_Tune_MBR(tuneInfoStruct tuneInfo)
{
    CVELTMBRTune tuner;
    return tuner.MBRTune(tuneInfo);
}

bool CVELTTuneHelperV2::m_Tune_MVPD(tuneInfoStruct tuneInfo)
{
    CVELTMVPDTune tuner;
    return tuner.MVPDTune(tuneInfo);
}

bool CVELTTuneHelperV2::m_Tune_RVU(tuneInfoStruct tuneInfo)
{
    CVELTRVUTune tuner;
    return tuner.RVUTune(tuneInfo);
}
