#include "VELTInternalRestMgr.h"

#include <memory>

#include "VELTHttpHeaders.h"
#include "VELTHttpParams.h"
#include "VELTJsonAccessor.h"
#include "VELTLog.h"

CVELTInternalRestMgr::~CVELTInternalRestMgr()
{
    VELT_LOGI("CVELTInternalRestMgr::~CVELTInternalRestMgr");
}

bool CVELTInternalRestMgr::m_SetHeader(stVeltHttpRequest* req)
{
    static const std::string kNoCaller;  // this engine sends no caller header
    return VELTSetRecordHeaders(req, false, kNoCaller);
}

std::string CVELTInternalRestMgr::Send(Json::Value params, void (*callback)(std::string))
{
    VELT_LOGI("CVELTInternalRestMgr::CallRestAPI IN");
    std::unique_ptr<stVeltHttpRequest, VELTRecordDeleter<stVeltHttpRequest>> req(new stVeltHttpRequest);
    req->pfnCallback = callback;
    req->nReqType = 1;
    if (!VELTReadRequestTarget(params, *req)) {
        return "error";
    }
    VELT_LOGI("begin to set header!!!");
    if (!m_SetHeader(req.get()) ||
        !VELTAppendCallerHeaders(getMemberValue(params, "headerList"), &req->pHeaderList, &req->vecHeaders)) {
        return "error";
    }
    VELTReadRequestPayload(params, *req);
    int nInterval = 0;
    if (getIntData(getMemberValue(params, "interval"), &nInterval) && nInterval > 0) {
        req->nConnectTimeOut = nInterval;  // already in seconds here; none or negative keeps the default
    }
    if (getStringData(getMemberValue(params, "reqId"), &req->strReqId)) {
        VELT_LOGI("reqId = %s", req->strReqId.c_str());
    }
    return m_WritePipe(req.release()) ? "success" : "fail";
}
