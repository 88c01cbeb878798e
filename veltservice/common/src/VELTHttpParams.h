// Reading a "send" request's parameters into a record: what both engines
// read alike. Caller's thread.
#ifndef VELT_COMMON_HTTP_PARAMS_H
#define VELT_COMMON_HTTP_PARAMS_H

#include <json/json.h>

#include "VELTJsonMember.h"
#include "VELTLog.h"

// "requrl", "Method" and "smartHdParam"; false when "requrl" is not a string.
template <class Record>
bool VELTReadRequestTarget(const Json::Value& params, Record& req)
{
    // The only failure: a non-string "requrl" returns before any other field of the record is
    // read.
    if (!getStringData(getMemberValue(params, "requrl"), &req.strUrl)) {
        VELT_LOGI("the strUrl is empty, return!");
        return false;
    }
    // A missing or non-string "Method" is logged but does not refuse the request.
    if (!getStringData(getMemberValue(params, "Method"), &req.strMethod)) {
        VELT_LOGE("the strMethod is empty, return!");
    }
    const Json::Value& smartHdParam = getMemberValue(params, "smartHdParam");
    // The three header fields are read only from an object; any other "smartHdParam" leaves them
    // as the record had them.
    if (smartHdParam.type() == Json::objectValue) {
        if (getBoolData(getMemberValue(smartHdParam, "isUse"), &req.bSmartTVHeader)) {
            VELT_LOGI("bSmartTVHeader = %d", req.bSmartTVHeader ? 1 : 0);
        }
        if (getBoolData(getMemberValue(smartHdParam, "isPSID"), &req.bUsePSID)) {
            VELT_LOGI("bUsePSID = %d", req.bUsePSID ? 1 : 0);
        }
        if (getStringData(getMemberValue(smartHdParam, "clientVersion"), &req.strClientVer)) {
            VELT_LOGI("strClientVer = %s", req.strClientVer.c_str());
        }
    }
    return true;
}

// "param", "body" and "retry".
template <class Record>
void VELTReadRequestPayload(const Json::Value& params, Record& req)
{
    if (getStringData(getMemberValue(params, "param"), &req.strParam)) {
        VELT_LOGI("param = %s", req.strParam.c_str());
    }
    if (getStringData(getMemberValue(params, "body"), &req.strBody)) {
        VELT_LOGI("body = %s", req.strBody.c_str());
    }
    int nRetry = 0;
    // nRetry is written only when "retry" reads as an integer; otherwise the record keeps its own
    // value.
    if (getIntData(getMemberValue(params, "retry"), &nRetry)) {
        req.nRetry = nRetry;
        VELT_LOGI("retry = %d", req.nRetry);
    }
}

#endif
