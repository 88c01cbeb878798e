/*
 * Turns an application's JSON call into an HTTP transfer record, hands it to a shared engine, and
 * answers the caller at once with a status string. CallRestAPI checks for a func name and for
 * object or array params, then looks the name up in kRestOperations. The matching fill function
 * builds a fresh stHttpRequest, and when it gives no answer, m_WritePipe wraps the record in a
 * CVELTApplicationJob for the engine. Replies reach the job's Deliver, which logs and forwards
 * them as events, the same route m_SendFailRequest uses for failures. The libcurl callbacks and
 * header helpers delegate to engine functions through the record's field view.
 */
#include "VELTRestMediator.h"

#include <memory>

#include "VELTDispatch.h"
#include "VELTEventForwarder.h"
#include "VELTHttpEngine.h"
#include "VELTHttpHeaders.h"
#include "VELTHttpLimits.h"
#include "VELTHttpParams.h"
#include "VELTJsonMember.h"
#include "VELTLog.h"

namespace {

// ResetLibCurl passes this to the engine, and its log text spells out the same 8, so the two
// change together.
const int kFreshConnections = 8;

using RecordPtr = VELTRecordPtr<stHttpRequest>;

// Fields are positional and follow VELTHttpEngineConfig's declaration order. The last one is a
// printf format that takes the curl error code, then its message.
const VELTHttpEngineConfig kApplicationEngine = {
    "CVELTRestMediator",
    true,   // DELETE
    true,   // fresh connections after ResetLibCurl
    true,   // token-error watch on key-path replies
    true,   // target-group tag and vendor code in key-path URLs
    VELTStatusLineRule::AnyHttp,
    "curl is error, Error code: %d, MESSAGE: %s",
};

// The reply of an application's request is logged and goes to the event
// forwarding point, with the text made for the log when there is one.
void DeliverToApplications(const Json::Value& root)
{
    const std::string oneLine = VELTLogResponsePieces(root);
    if (oneLine.empty()) {
        CVELTEventForwarder::Forward(root);
    } else {
        CVELTEventForwarder::Forward(root, oneLine);
    }
}

// One application record in the engine's hands.
class CVELTApplicationJob : public CVELTHttpJob {
public:
    // nTimeOut is read here, once, so FillSend must finish setting it before m_WritePipe builds
    // the job.
    explicit CVELTApplicationJob(stHttpRequest* req)
        : CVELTHttpJob(VELTFieldsOf(*req), VELTKeyOf(*req), req->nTimeOut), m_record(req)
    {
    }

    void Deliver(const Json::Value& root) override { DeliverToApplications(root); }

private:
    RecordPtr m_record;
};

// Fills the record of one operation. nullptr: hand it to the engine;
// otherwise the answer, given at once, and the record is dropped.
using RestOperation =
    VELTOperation<const char* (*)(CVELTRestMediator&, const action&, const Json::Value&, stHttpRequest&)>;

// Example: params {"reqid":"7"} give a record with strReqId "7" and type 2 for the engine. Without
// a string reqid the answer is "success" and nothing is sent. The key here is "reqid", while
// FillSend reads "reqId".
const char* FillCancel(CVELTRestMediator&, const action&, const Json::Value& params, stHttpRequest& req)
{
    VELT_LOGI("cancel rest request!");
    if (!getStringData(getMemberValue(params, "reqid"), &req.strReqId)) {
        return "success";  // names no transfer: nothing to hand over
    }
    req.nReqType = 2;
    return nullptr;
}

const char* FillSend(CVELTRestMediator& self, const action& act, const Json::Value& params, stHttpRequest& req)
{
    if (!VELTReadRequestTarget(params, req)) {
        return "error";
    }
    VELT_LOGI("begin to set header!!!");
    // Standard headers are set before the caller's headerList is appended, so caller headers
    // follow them. If either step fails, the answer is "error" and the record is dropped.
    if (!self.m_SetHeader(&req, act.strCaller) ||
        !VELTAppendCallerHeaders(getMemberValue(params, "headerList"), &req.pHeaderList, nullptr)) {
        return "error";
    }
    VELTReadRequestPayload(params, req);
    int nValue = 0;
    if (getIntData(getMemberValue(params, "interval"), &nValue)) {
        VELT_LOGI("interval = %d", nValue);
        // interval feeds the connect timeout and timeout feeds the overall one. VELTTimeoutSeconds
        // gets the current value as its fallback, and an absent or non-integer field leaves that
        // value unchanged.
        req.nConnectTimeOut = VELTTimeoutSeconds(nValue, req.nConnectTimeOut);
    }
    if (getIntData(getMemberValue(params, "timeout"), &nValue)) {
        req.nTimeOut = VELTTimeoutSeconds(nValue, req.nTimeOut);
    }
    VELT_LOGI("nTimeOut = %d", req.nTimeOut);
    if (getStringData(getMemberValue(params, "reqId"), &req.strReqId)) {
        VELT_LOGI("reqId = %s", req.strReqId.c_str());
    }
    if (getStringData(getMemberValue(params, "strReqUrlKey"), &req.strReqUrlKey)) {
        VELT_LOGI("strReqUrlKey = %s", req.strReqUrlKey.c_str());
    }
    req.nReqType = 1;
    // The slot is taken last, after every step that can fail; no slot means "error".
    req.pSlot = VELTTakeTransferSlot(act.strCaller);
    return req.pSlot ? nullptr : "error";
}

// In the order the operation name is compared.
const RestOperation kRestOperations[] = {
    {"cancel", FillCancel},
    {"send", FillSend},
};

}  // namespace

CVELTRestMediator::CVELTRestMediator() : m_pEngine(new CVELTHttpEngine(kApplicationEngine)) {}

CVELTRestMediator::~CVELTRestMediator()
{
    VELT_LOGI("CVELTRestMediator::~CVELTRestMediator");
}

void CVELTRestMediator::ResetLibCurl()
{
    VELT_LOGE("m_nFreshConnect = 8");
    m_pEngine->ResetFreshConnections(kFreshConnections);
}

bool CVELTRestMediator::m_WritePipe(stHttpRequest* req)
{
    // Once wrapped, the record belongs to the job. A null record reaches the engine as a null job.
    return m_pEngine->m_WritePipe(req != nullptr ? new CVELTApplicationJob(req) : nullptr);
}

void CVELTRestMediator::StopWorker()
{
    m_pEngine->StopWorker();
}

void CVELTRestMediator::m_GrepHeaderInfo(stHttpRequest* req, Json::Value& headers)
{
    if (req == nullptr) {
        VELT_LOGI("req is null, return");
        return;
    }
    m_pEngine->m_GrepHeaderInfo(VELTFieldsOf(*req), headers);
}

void CVELTRestMediator::m_SendFailRequest(stHttpRequest* req, std::string reason)
{
    if (req != nullptr) {
        // The failure reply is built from the record's fields and the reason, then delivered like
        // a real reply. A null record sends nothing.
        DeliverToApplications(CVELTHttpEngine::m_FailureOf(VELTFieldsOf(*req), reason));
    }
}

size_t CVELTRestMediator::m_WriteCallback(void* ptr, size_t size, size_t nmemb, void* userdata)
{
    return CVELTHttpEngine::m_WriteCallback(ptr, size, nmemb, userdata);
}

size_t CVELTRestMediator::m_headerCallback(void* ptr, size_t size, size_t nmemb, void* userdata)
{
    // userdata is read as the record. A null one still reaches the engine, only without fields,
    // and fields lives just for this call.
    stHttpRequest* req = static_cast<stHttpRequest*>(userdata);
    if (req == nullptr) {
        return CVELTHttpEngine::m_WatchedHeaderLine(ptr, size, nmemb, nullptr);
    }
    const VELTHttpFields fields = VELTFieldsOf(*req);
    return CVELTHttpEngine::m_WatchedHeaderLine(ptr, size, nmemb, &fields);
}

bool CVELTRestMediator::m_SetHeader(stHttpRequest* req, std::string caller)
{
    return VELTSetRecordHeaders(req, true, caller);
}

// Answers "fail" for a malformed request or a refused hand-over. It gives the fill function's own
// answer when there is one, and "success" otherwise, including for an unknown func.
std::string CVELTRestMediator::CallRestAPI(action& act)
{
    VELT_LOGI("CVELTRestMediator::CallRestAPI IN");
    const Json::Value& jsonRequest = act.jsonRequest;
    if (jsonRequest.type() != Json::objectValue) {
        return "fail";
    }
    std::string strFunc;
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        VELT_LOGI("CVELTRestMediator::CallRestAPI Fail to get strFunc!");
        return "fail";
    }
    VELT_LOGI("func = %s", strFunc.c_str());
    const Json::Value& params = getMemberValue(jsonRequest, "params");
    if (params.type() != Json::objectValue && params.type() != Json::arrayValue) {
        VELT_LOGI("CVELTRestMediator::CallRestAPI Fail to get params!");
        return "fail";
    }

    // Made before the lookup, so RecordPtr drops it on every early return below. strCaller is set
    // before any fill function runs.
    RecordPtr req(new stHttpRequest);
    req->strCaller = act.strCaller;  // request ids are the caller's own
    const RestOperation* operation = VELTFindOperation(kRestOperations, strFunc);
    if (operation == nullptr) {
        return "success";  // any other operation sends nothing
    }
    if (const char* szAnswer = operation->handler(*this, act, params, *req)) {
        return szAnswer;
    }
    // release() passes the record to the job built in m_WritePipe.
    return m_WritePipe(req.release()) ? "success" : "fail";
}
