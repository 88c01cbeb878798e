/*
 * Sends the library's own REST requests through one CVELTHttpEngine set up by kOwnEngine. m_Send
 * builds a stVeltHttpRequest from params, covering target, record and caller headers, payload,
 * connect timeout and reqId. It wraps the record in a CVELTOwnJob and writes that into the
 * engine's pipe. The engine later calls Deliver, which hands the styled reply to a context
 * callback or to the record's plain callback and then logs it. The other members forward to the
 * engine, or compose and deliver a failure reply for a record that never became a transfer.
 */
#include "VELTInternalRestMgr.h"

#include "VELTHttpEngine.h"
#include "VELTHttpHeaders.h"
#include "VELTHttpParams.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTOwnRequests.h"

namespace {

const long kTransferTimeoutSeconds = 60;  // fixed for the library's own requests

// Only status lines containing "HTTP/1" with minor version 0 or 1 set status and reason; the last
// entry is the log format for a failed transfer, %d taking the code and %s libcurl's message.
const VELTHttpEngineConfig kOwnEngine = {
    "CVELTInternalRestMgr",
    false,  // DELETE is sent as a GET
    false,  // no fresh connections
    false,  // no token-error watch
    false,  // no target-group tag or vendor code
    VELTStatusLineRule::Http1Only,
    "vdcurl is error, Error code: %d,MESSAGE: %s",
};

// The reply goes to the record's plain callback, or to the callback with a
// context of the library's own callers; then it is logged.
void DeliverReply(const stVeltHttpRequest& req, VELTReplyFunction pfnReply, void* pContext, const Json::Value& root)
{
    // A context callback wins over the record's own; with neither set, the reply is only logged.
    if (pfnReply != nullptr) {
        pfnReply(pContext, VELTStyledJson(root));
    } else if (req.pfnCallback != nullptr) {
        req.pfnCallback(VELTStyledJson(root));
    }
    VELTLogResponsePieces(root);
}

// One record of the library's own in the engine's hands.
class CVELTOwnJob : public CVELTHttpJob {
public:
    // The job takes over the record through m_record, and the base gets the record's fields, its
    // key and the fixed 60-second transfer timeout.
    CVELTOwnJob(stVeltHttpRequest* req, VELTReplyFunction pfnReply, void* pContext)
        : CVELTHttpJob(VELTFieldsOf(*req), VELTKeyOf(*req), kTransferTimeoutSeconds),
          m_record(req),
          m_pfnReply(pfnReply),
          m_pContext(pContext)
    {
    }

    void Deliver(const Json::Value& root) override { DeliverReply(*m_record, m_pfnReply, m_pContext, root); }

private:
    VELTRecordPtr<stVeltHttpRequest> m_record;
    VELTReplyFunction m_pfnReply;
    void* m_pContext;
};

}  // namespace

CVELTInternalRestMgr::CVELTInternalRestMgr() : m_pEngine(new CVELTHttpEngine(kOwnEngine)) {}

CVELTInternalRestMgr::~CVELTInternalRestMgr()
{
    VELT_LOGI("CVELTInternalRestMgr::~CVELTInternalRestMgr");
}

// A false return makes m_Send answer "error" before anything is queued.
bool CVELTInternalRestMgr::m_SetHeader(stVeltHttpRequest* req)
{
    static const std::string kNoCaller;  // this engine sends no caller header
    return VELTSetRecordHeaders(req, false, kNoCaller);
}

std::string CVELTInternalRestMgr::Send(Json::Value params, void (*callback)(std::string))
{
    return m_Send(params, callback, nullptr, nullptr);
}

std::string VELTSendOwnRequest(const Json::Value& params, VELTReplyFunction pfnReply, void* pContext)
{
    return CVELTInternalRestMgr::GetInstance()->m_Send(params, nullptr, pfnReply, pContext);
}

std::string CVELTInternalRestMgr::m_Send(const Json::Value& params, void (*callback)(std::string),
                                         VELTReplyFunction pfnReply, void* pContext)
{
    VELT_LOGI("CVELTInternalRestMgr::CallRestAPI IN");
    // The record stays owned here until it is released to the job, so each early "error" return
    // frees it.
    VELTRecordPtr<stVeltHttpRequest> req(new stVeltHttpRequest);
    req->pfnCallback = callback;
    req->nReqType = 1;
    if (!VELTReadRequestTarget(params, *req)) {
        return "error";
    }
    VELT_LOGI("begin to set header!!!");
    // The record's own headers go in first, then the caller's headerList is appended to the same
    // list.
    if (!m_SetHeader(req.get()) ||
        !VELTAppendCallerHeaders(getMemberValue(params, "headerList"), &req->pHeaderList, &req->vecHeaders)) {
        return "error";
    }
    VELTReadRequestPayload(params, *req);
    int nInterval = 0;
    // getIntData takes only a stored integer, so an interval given as 5.0 or "5" is ignored and
    // the default stays.
    if (getIntData(getMemberValue(params, "interval"), &nInterval) && nInterval > 0) {
        req->nConnectTimeOut = nInterval;  // already in seconds here; none or negative keeps the default
    }
    if (getStringData(getMemberValue(params, "reqId"), &req->strReqId)) {
        VELT_LOGI("reqId = %s", req->strReqId.c_str());
    }
    // "success" means only that the engine took the job; the reply arrives later through Deliver.
    return m_pEngine->m_WritePipe(new CVELTOwnJob(req.release(), pfnReply, pContext)) ? "success" : "fail";
}

bool CVELTInternalRestMgr::m_WritePipe(stVeltHttpRequest* req)
{
    // A null record is passed on as a null job; a job made here has no reply function, so delivery
    // falls back to the record's pfnCallback.
    return m_pEngine->m_WritePipe(req != nullptr ? new CVELTOwnJob(req, nullptr, nullptr) : nullptr);
}

void CVELTInternalRestMgr::StopWorker()
{
    m_pEngine->StopWorker();
}

void CVELTInternalRestMgr::m_GrepHeaderInfo(stVeltHttpRequest* req, Json::Value& headers)
{
    if (req == nullptr) {
        VELT_LOGI("req is null, return");
        return;
    }
    m_pEngine->m_GrepHeaderInfo(VELTFieldsOf(*req), headers);
}

void CVELTInternalRestMgr::m_SendFailRequest(stVeltHttpRequest* req, std::string reason)
{
    if (req != nullptr) {
        // The failure reply goes only to the record's plain callback, since no reply function is
        // given.
        DeliverReply(*req, nullptr, nullptr, CVELTHttpEngine::m_FailureOf(VELTFieldsOf(*req), reason));
    }
}

// The engine's static callback does the work, so a libcurl write function set to either behaves
// the same.
size_t CVELTInternalRestMgr::m_WriteCallback(void* ptr, size_t size, size_t nmemb, void* userdata)
{
    return CVELTHttpEngine::m_WriteCallback(ptr, size, nmemb, userdata);
}
