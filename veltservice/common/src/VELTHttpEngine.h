// The HTTP engine both request classes hold: one worker thread whose libevent
// loop drives a libcurl multi handle through the socket interface. Callers
// hand jobs over a pipe that carries each job's address; every other member
// is used on the worker only, without locks. What sets the applications'
// engine (CVELTRestMediator) apart from the library's own
// (CVELTInternalRestMgr) is its VELTHttpEngineConfig and its jobs.
#ifndef VELT_COMMON_HTTP_ENGINE_H
#define VELT_COMMON_HTTP_ENGINE_H

#include <curl/curl.h>
#include <event2/event.h>
#include <json/json.h>

#include <atomic>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VELTHttpRecordUse.h"
#include "VELTHttpResponse.h"

// What differs between the two engines.
struct VELTHttpEngineConfig {
    const char* szClassName;         // in the log lines that name the class
    bool bDelete;                    // "DELETE" is sent as DELETE; otherwise as GET
    bool bFreshConnections;          // ResetLibCurl's fresh connections are made
    bool bWatchTokenError;           // key-path replies' "errorcode" lines set the token state
    bool bTagAndVendor;              // key-path URLs gain the target-group tag and vendor code
    VELTStatusLineRule eStatusLine;  // which status lines count
    const char* szTransferError;     // "%d" code, "%s" message: a transfer that failed
};

// The fields of a request record the engine reads and fills, whichever of the
// two record types it is.
struct VELTHttpFields {
    const std::string& strUrl;
    const std::string& strMethod;
    const std::string& strParam;
    const std::string& strReqId;
    const std::string& strBody;
    curl_slist* const& pHeaderList;
    int32_t nConnectTimeOut;
    bool bSmartTVHeader;
    int32_t nReqType;
    std::string& strRcvBody;
    std::string& strRcvHd;
    std::string& strFullurl;
    int32_t& nStatus;
    std::string& strReason;
};

template <class Record>
VELTHttpFields VELTFieldsOf(Record& req)
{
    return {req.strUrl,      req.strMethod,  req.strParam,       req.strReqId,   req.strBody,
            req.pHeaderList, req.nConnectTimeOut, req.bSmartTVHeader, req.nReqType, req.strRcvBody,
            req.strRcvHd,    req.strFullurl, req.nStatus,        req.strReason};
}

// One record in the engine's hands. Made on the caller's thread, owned by the
// worker once its address is in the pipe; destroying it releases the record.
class CVELTHttpJob {
public:
    CVELTHttpJob(const VELTHttpFields& fields, VELTTransferKey key, long nTimeOutSeconds);
    virtual ~CVELTHttpJob();
    CVELTHttpJob(const CVELTHttpJob&) = delete;
    CVELTHttpJob& operator=(const CVELTHttpJob&) = delete;

    const VELTHttpFields m_fields;
    const VELTTransferKey m_key;
    const long m_nTimeOutSeconds;
    // The idle bound, read with the request's other limits when it is made.
    const long m_nIdleSeconds;

    // Hands the composed response object on, on the worker: to the log and
    // the event forwarding point, or to the record's reply callback.
    virtual void Deliver(const Json::Value& root) = 0;
};

class CVELTHttpEngine {
public:
    explicit CVELTHttpEngine(const VELTHttpEngineConfig& config);
    // Stops the worker (StopWorker) and closes the pipe.
    ~CVELTHttpEngine();
    CVELTHttpEngine(const CVELTHttpEngine&) = delete;
    CVELTHttpEngine& operator=(const CVELTHttpEngine&) = delete;

    // Hands a job to the worker; any thread. False (and the job destroyed)
    // when the pipe would not take it.
    bool m_WritePipe(CVELTHttpJob* job);

    // Ends the worker's loop and waits for it; transfers still in flight are
    // dropped without a response. Any thread but the worker; idempotent.
    void StopWorker();

    // The next nCount transfers open fresh connections (when the config makes
    // them). Any thread.
    void ResetFreshConnections(int nCount);

    // Fills headers, status and reason from the received header text.
    void m_GrepHeaderInfo(const VELTHttpFields& fields, Json::Value& headers) const;

    // Failure notice for a job that never became a transfer: a failed response.
    void m_SendFailRequest(CVELTHttpJob* job, const std::string& reason);
    // The failed "RestResponse" of a request that never became a transfer.
    static Json::Value m_FailureOf(const VELTHttpFields& fields, const std::string& reason);

    // libcurl's header and body callbacks. The header callback's userdata is
    // the job (it watches token errors); the body callback's the text to fill.
    static size_t m_WriteCallback(void* ptr, size_t size, size_t nmemb, void* userdata);
    static size_t m_headerCallback(void* ptr, size_t size, size_t nmemb, void* userdata);
    // One header line of a record: collected under the cap, and an "errorcode"
    // line of a key-path request watched for token errors.
    static size_t m_WatchedHeaderLine(void* ptr, size_t size, size_t nmemb, const VELTHttpFields* pFields);
    static std::string m_McodeToString(CURLMcode code);

    const VELTHttpEngineConfig& Config() const { return m_config; }

private:
    bool m_ThreadInit();
    static void m_ThreadEntrance(void* userdata);
    static void m_PipeCallback(evutil_socket_t fd, short events, void* userdata);
    CURL* m_CreateCurlEasyHandle(CVELTHttpJob* job);
    static int m_SocketCallback(CURL* easy, curl_socket_t s, int what, void* userp, void* socketp);
    static int m_MultiTimerCallback(CURLM* multi, long timeout_ms, void* userp);
    static void m_TimerCallback(evutil_socket_t fd, short events, void* userdata);
    static void m_EventCallback(evutil_socket_t fd, short events, void* userdata);
    void m_HandleCurlMsg();
    void m_CancelRequest(const VELTTransferKey& key);
    void m_TakeJob(CVELTHttpJob* job);
    void m_RunOnDone(CURL* easy, CURLcode result);
    void m_ReleaseWorkerState();
    bool m_WriteToPipe(const void* pMessage);
    // Easy handles are kept for the next transfer once theirs has ended:
    // making and freeing one per request is much of libcurl's work per request.
    CURL* m_TakeEasyHandle();
    void m_KeepEasyHandle(CURL* easy);

    const VELTHttpEngineConfig m_config;
    std::thread m_thread;
    CURLM* m_pMulti = nullptr;
    int m_nRunningHandles = 0;
    // Looked up twice per transfer: hashed rather than ordered.
    struct TransferKeyHash {
        size_t operator()(const VELTTransferKey& key) const
        {
            return std::hash<std::string>()(key.first) * 31 + std::hash<std::string>()(key.second);
        }
    };
    std::unordered_map<VELTTransferKey, CURL*, TransferKeyHash> m_mapRequest;
    event_base* m_pEventBase = nullptr;
    event* m_pTimerEvent = nullptr;
    event* m_pPipeEvent = nullptr;
    // One event per socket, owned by the socket: taken when libcurl first
    // reports it, changed in place, given back on CURL_POLL_REMOVE. A transfer
    // may use several sockets (a name resolving to ::1 and 127.0.0.1).
    std::unordered_map<curl_socket_t, event*> m_mapSocketEvent;
    // Events of sockets libcurl no longer watches, kept for the next socket:
    // a connection put back in the cache is removed and watched again for
    // every request. Worker only.
    std::vector<event*> m_vecIdleEvents;
    int m_nPipeFd[2] = {-1, -1};
    std::atomic<int> m_nFreshConnect{0};
    // Every transfer added to the multi handle, so that none outlives the
    // worker even when its id was shared with another one.
    std::unordered_set<CURL*> m_setTransfers;
    std::vector<CURL*> m_vecIdleHandles;  // reset, for the next transfers; worker only
    std::atomic<bool> m_bStopped{false};
};

#endif
