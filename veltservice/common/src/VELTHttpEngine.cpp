/*
 * Runs HTTP requests on one worker thread. Any thread hands a job over by writing the job's
 * address into a pipe; the worker's libevent loop takes it, turns it into a libcurl easy handle
 * and adds it to a multi handle. libcurl's socket and timer callbacks register libevent events,
 * and their firing drives curl_multi_socket_action. Finished transfers are answered through the
 * job's Deliver, and their handles are kept for reuse. StopWorker sends a marker message, joins
 * the thread and frees whatever is still in the pipe.
 */
#include "VELTHttpEngine.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "VELTHttpHeaders.h"
#include "VELTHttpLimits.h"
#include "VELTHttpResponse.h"
#include "VELTLog.h"

namespace {

// libcurl takes a connection closed inside the header block for its end and
// reports success; the reply is cut short all the same.
bool HeaderBlockEnded(const std::string& strRcvHd)
{
    // Accepts either a CRLF or a bare LF blank line. Header text ending "\r\n\r\n" passes; text
    // cut off inside a header line, or empty text, fails.
    const std::size_t n = strRcvHd.size();
    return (n >= 4 && strRcvHd.compare(n - 4, 4, "\r\n\r\n") == 0) ||
           (n >= 2 && strRcvHd.compare(n - 2, 2, "\n\n") == 0);
}

// The cap is checked before each append, so the text can end up one callback chunk past it.
const size_t kMaxReceivedBytes = 1048576;  // body and header text each
// With 8-byte pointers, one read takes at most 512 bytes, that is 64 messages.
const size_t kPipeBatch = 64;               // messages taken per pipe event
const size_t kIdleHandles = 64;             // kept for reuse; more are freed
// Indexed by libcurl's socket action, from CURL_POLL_NONE (0) through CURL_POLL_REMOVE (4).
const char* const action_str[] = {"none", "IN", "OUT", "INOUT", "REMOVE"};

// Sent through the pipe to end the worker's loop; never a real record.
char g_stopMessage;

// Appends under the cap; 0 makes libcurl end the transfer with a write error.
size_t AppendReceived(void* ptr, size_t size, size_t nmemb, void* userdata, bool bHeader)
{
    // Any return other than the chunk's size makes libcurl stop. A null target, a null or empty
    // chunk, or text already past the cap returns 0.
    std::string* pData = static_cast<std::string*>(userdata);
    if (pData == nullptr) {
        VELT_LOGI("pData is null, Please check it.");
        return 0;
    }
    const size_t nTotal = size * nmemb;
    if (bHeader) {
        VELT_LOGI("Curl header back %d Byte data", static_cast<int>(nTotal));
    } else {
        VELT_LOGI("Curl Write back %d Byte data", static_cast<int>(nTotal));
    }
    if (ptr == nullptr || nTotal == 0) {
        VELT_LOGI("buffer is null or nTotal is 0, Please check it.");
        return 0;
    }
    if (pData->size() > kMaxReceivedBytes) {
        VELT_LOGI("receive body is bigger than 500KB, Please check it.");
        return 0;
    }
    pData->append(static_cast<const char*>(ptr), nTotal);
    return nTotal;
}

}  // namespace

// The idle bound is read once, when the job is made, and is later set as the transfer's low-speed
// time.
CVELTHttpJob::CVELTHttpJob(const VELTHttpFields& fields, VELTTransferKey key, long nTimeOutSeconds)
    : m_fields(fields),
      m_key(std::move(key)),
      m_nTimeOutSeconds(nTimeOutSeconds),
      m_nIdleSeconds(VELTHttpIdleSeconds())
{
}

CVELTHttpJob::~CVELTHttpJob() = default;

CVELTHttpEngine::CVELTHttpEngine(const VELTHttpEngineConfig& config) : m_config(config)
{
    const char* strClass = m_config.szClassName;
    VELT_LOGI("%s::%s IN", strClass, strClass);
    // curl_global_init is not thread-safe, so call_once runs it once per process however many
    // engines are built.
    static std::once_flag s_curlReady;
    std::call_once(s_curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // On failure both ends become -1 and m_WritePipe refuses every job. Otherwise the read end is
    // made non-blocking, so the worker's read and StopWorker's drain return once the pipe is
    // empty.
    if (pipe2(m_nPipeFd, O_CLOEXEC) != 0) {
        VELT_LOGE("Create pipe failed");
        m_nPipeFd[0] = m_nPipeFd[1] = -1;
    } else {
        // The worker reads one message per event; the loop never blocks on it.
        fcntl(m_nPipeFd[0], F_SETFL, fcntl(m_nPipeFd[0], F_GETFL) | O_NONBLOCK);
    }
    // Without a multi handle no worker starts; jobs written to the pipe then wait there until
    // StopWorker drains and deletes them.
    m_pMulti = curl_multi_init();
    if (m_pMulti == nullptr) {
        VELT_LOGE("multi_curl init failed!");
    } else {
        m_ThreadInit();
    }
    VELT_LOGI("%s::%s OUT", strClass, strClass);
}

CVELTHttpEngine::~CVELTHttpEngine()
{
    StopWorker();
    for (int& fd : m_nPipeFd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

bool CVELTHttpEngine::m_ThreadInit()
{
    m_thread = std::thread(m_ThreadEntrance, this);
    return true;
}

void CVELTHttpEngine::m_ThreadEntrance(void* userdata)
{
    CVELTHttpEngine* self = static_cast<CVELTHttpEngine*>(userdata);
    VELT_LOGI("%s::m_ThreadEntrance IN", self != nullptr ? self->m_config.szClassName : "CVELTHttpEngine");
    pthread_setname_np(pthread_self(), "velt-http");  // found by name in profiles and benchmarks
    if (self == nullptr) {
        VELT_LOGI("the userdata is null!");
        return;
    }
    // The callbacks are set on the worker before any transfer exists, so every socket and timer
    // request reaches this engine.
    curl_multi_setopt(self->m_pMulti, CURLMOPT_SOCKETFUNCTION, m_SocketCallback);
    curl_multi_setopt(self->m_pMulti, CURLMOPT_SOCKETDATA, self);
    curl_multi_setopt(self->m_pMulti, CURLMOPT_TIMERFUNCTION, m_MultiTimerCallback);
    curl_multi_setopt(self->m_pMulti, CURLMOPT_TIMERDATA, self);
    self->m_pEventBase = event_base_new();
    // An fd of -1 with no flags makes a plain one-shot timer, which m_MultiTimerCallback arms.
    self->m_pTimerEvent = event_new(self->m_pEventBase, -1, 0, m_TimerCallback, self);
    self->m_pPipeEvent = event_new(self->m_pEventBase, self->m_nPipeFd[0], EV_READ | EV_PERSIST, m_PipeCallback, self);
    event_add(self->m_pPipeEvent, nullptr);
    // Returns once the stop message breaks the loop.
    int nRet = event_base_dispatch(self->m_pEventBase);
    VELT_LOGI("ret of event_base_dispatch = %d", nRet);
    // Freed on the worker after the loop, so no callback can still run against this state.
    self->m_ReleaseWorkerState();
}

// After the loop: transfers still in flight are dropped, then whatever
// libcurl did not hand back through CURL_POLL_REMOVE is freed here, once.
void CVELTHttpEngine::m_ReleaseWorkerState()
{
    // Jobs still in flight are deleted without a Deliver call, so their callers get no answer.
    for (CURL* easy : m_setTransfers) {
        CVELTHttpJob* job = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
        curl_multi_remove_handle(m_pMulti, easy);
        curl_easy_cleanup(easy);
        delete job;
    }
    m_setTransfers.clear();
    m_mapRequest.clear();
    for (CURL* easy : m_vecIdleHandles) {
        curl_easy_cleanup(easy);
    }
    m_vecIdleHandles.clear();
    curl_multi_cleanup(m_pMulti);
    m_pMulti = nullptr;
    for (auto& entry : m_mapSocketEvent) {
        event_free(entry.second);
    }
    m_mapSocketEvent.clear();
    for (event* pIdle : m_vecIdleEvents) {
        event_free(pIdle);
    }
    m_vecIdleEvents.clear();
    event_free(m_pTimerEvent);
    event_free(m_pPipeEvent);
    event_base_free(m_pEventBase);
    m_pTimerEvent = m_pPipeEvent = nullptr;
    m_pEventBase = nullptr;
}

// Writes the pointer value itself, sizeof(void*) bytes. Pipe writes no larger than PIPE_BUF are
// atomic, so messages from several threads never interleave. EINTR is retried, and a short write
// counts as failure.
bool CVELTHttpEngine::m_WriteToPipe(const void* pMessage)
{
    ssize_t nWritten;
    do {
        nWritten = write(m_nPipeFd[1], &pMessage, sizeof(pMessage));
    } while (nWritten < 0 && errno == EINTR);
    return nWritten == static_cast<ssize_t>(sizeof(pMessage));
}

// The job is given up in every case: the worker takes it on success, and it is deleted here on
// failure, so the caller must not touch it after the call.
bool CVELTHttpEngine::m_WritePipe(CVELTHttpJob* job)
{
    VELT_LOGI("m_WritePipe IN");
    if (job == nullptr) {
        VELT_LOGI("the req is null!");
        return false;
    }
    // The job's address is the message; the job and its record now belong to the worker.
    if (m_nPipeFd[1] < 0 || m_bStopped.load() || !m_WriteToPipe(job)) {
        VELT_LOGI("Failed to write request to pipe");
        delete job;
        return false;
    }
    return true;
}

// When bFreshConnections is set, the next nCount transfers created open new connections instead of
// reusing cached ones.
void CVELTHttpEngine::ResetFreshConnections(int nCount)
{
    m_nFreshConnect.store(nCount);
}

void CVELTHttpEngine::StopWorker()
{
    // exchange lets only the first call do the work. Later calls, including the destructor's,
    // return at once, and m_WritePipe refuses new jobs from here on.
    if (m_bStopped.exchange(true)) {
        return;
    }
    if (m_thread.joinable()) {
        if (!m_WriteToPipe(&g_stopMessage)) {
            VELT_LOGE("Failed to write request to pipe");
        }
        // Joining before the drain means the worker has finished reading, so only this thread
        // touches the leftovers read below.
        m_thread.join();
    }
    // Records handed over after the stop message were never taken.
    void* pMessage = nullptr;
    // Runs until the non-blocking read finds the pipe empty; only job addresses are deleted, never
    // the stop marker.
    while (m_nPipeFd[0] >= 0 && read(m_nPipeFd[0], &pMessage, sizeof(pMessage)) == sizeof(pMessage)) {
        if (pMessage != &g_stopMessage) {
            delete static_cast<CVELTHttpJob*>(pMessage);
        }
    }
}

void CVELTHttpEngine::m_PipeCallback(evutil_socket_t fd, short events, void* userdata)
{
    CVELTHttpEngine* self = static_cast<CVELTHttpEngine*>(userdata);
    // Every message of the pipe is taken in this pass: requests waiting there
    // would otherwise not count as transfers, and libcurl sizes its connection
    // cache by the transfers it has. Each message is logged as its own event.
    void* messages[kPipeBatch];
    // A read of 24 bytes with 8-byte pointers gives 3 messages; an error or a non-read event gives
    // 0.
    ssize_t nRead;
    do {
        nRead = (events & EV_READ) ? read(fd, messages, sizeof(messages)) : 0;
    } while (nRead < 0 && errno == EINTR);
    const size_t nMessages = nRead > 0 ? static_cast<size_t>(nRead) / sizeof(void*) : 0;
    // The loop runs at least once, so a failed read or a non-read event is still logged before the
    // return.
    for (size_t i = 0; i < std::max<size_t>(nMessages, 1); ++i) {
        VELT_LOGI("m_PipeCallback IN");
        VELT_LOGI("Got pipe event, event = %d", events);
        if ((events & EV_READ) == 0) {
            VELT_LOGI("Only interested in READ event");
            return;
        }
        if (nMessages == 0) {
            VELT_LOGI("Failed to read from pipe");
            return;
        }
        if (messages[i] == &g_stopMessage) {
            // loopbreak takes effect only after this callback returns, so the rest of the batch
            // still goes to m_TakeJob, which deletes each of those jobs.
            event_base_loopbreak(self->m_pEventBase);
            continue;
        }
        self->m_TakeJob(static_cast<CVELTHttpJob*>(messages[i]));
    }
}

void CVELTHttpEngine::m_TakeJob(CVELTHttpJob* job)
{
    if (event_base_got_break(m_pEventBase)) {  // handed over behind the stop message
        delete job;
        return;
    }
    // A job with nReqType 2 only cancels the transfer with its key, and is then itself deleted.
    if (job->m_fields.nReqType == 2) {
        VELT_LOGI("need to cancel request, reqId = %s", job->m_fields.strReqId.c_str());
        m_CancelRequest(job->m_key);
        delete job;
        return;
    }
    CURL* easy = m_CreateCurlEasyHandle(job);
    if (easy == nullptr) {
        VELT_LOGI("CreateCurlEasyHandle fail. Please check it.");
        delete job;
        return;
    }
    // On failure the handle goes back to the pool, the caller is told of the failure, and the job
    // is deleted.
    if (curl_multi_add_handle(m_pMulti, easy) != CURLM_OK) {
        m_KeepEasyHandle(easy);
        VELT_LOGI("multi_add_handle failed!");
        m_SendFailRequest(job, "multi_add_handle failed");
        delete job;
        return;
    }
    m_setTransfers.insert(easy);
    // The set lets m_ReleaseWorkerState find every transfer; the map lets a cancel or a finish
    // find a transfer by key. A second transfer whose key is already present gets no map entry, so
    // m_RunOnDone delivers nothing for it.
    m_mapRequest.emplace(job->m_key, easy);  // an id already in flight keeps its entry
}

// Returns a handle with every option set, or nullptr after the failure has been delivered; in both
// cases the caller still deletes the job.
CURL* CVELTHttpEngine::m_CreateCurlEasyHandle(CVELTHttpJob* job)
{
    VELT_LOGI("m_CreateCurlEasyHandle IN");
    if (job == nullptr) {
        VELT_LOGI("req is null, return");
        return nullptr;
    }
    const VELTHttpFields& req = job->m_fields;
    VELT_LOGI("Begin to create request!");
    VELT_LOGI("the url = %s", req.strUrl.c_str());
    CURL* easy = m_TakeEasyHandle();
    if (easy == nullptr) {
        VELT_LOGI("curl_easy_handle is invalid.");
        m_SendFailRequest(job, "fail to create curl handle");
        return nullptr;
    }
    // An empty string asks libcurl to offer every encoding it supports and to decode the body
    // itself.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

    std::string strFullUrl;
    std::string strReason;
    const VELTUrlRequest urlRequest{req.strUrl, req.strParam, req.bSmartTVHeader, m_config.bTagAndVendor};
    // The URL, its parameters and two header flags decide the full URL; a refused URL is answered
    // with the resolver's reason.
    if (!VELTResolveUrl(urlRequest, &strFullUrl, &strReason)) {
        m_KeepEasyHandle(easy);
        VELT_LOGI("curl_easy_cleanup(easy_handle)");
        m_SendFailRequest(job, strReason);
        return nullptr;
    }
    req.strFullurl = strFullUrl;
    VELT_LOGI("the full url = %s", req.strFullurl.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, req.strFullurl.c_str());
    // Only web transfers, also after redirects: a URL merely containing
    // "http" could otherwise name a file or another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");

    // DELETE is honoured only when bDelete is set; without it, DELETE and any other method go as
    // GET.
    if (req.strMethod == "POST") {
        VELT_LOGI("POST");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl does not copy CURLOPT_POSTFIELDS, so the body must live as long as the transfer;
        // the job owns it until m_RunOnDone or a cancel deletes it.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.strBody.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.strBody.size()));
    } else if (req.strMethod == "PUT") {
        VELT_LOGI("PUT");
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.strBody.c_str());
        // The body's own length: a NUL inside must not end it.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.strBody.size()));
    } else if (m_config.bDelete && req.strMethod == "DELETE") {
        VELT_LOGI("DELETE");
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(req.nConnectTimeOut));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, job->m_nTimeOutSeconds);
    // A transfer that receives nothing for the idle bound ends as a time-out.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, job->m_nIdleSeconds);
    // NOSIGNAL keeps libcurl from using signals for its time-outs, which a multi-threaded program
    // needs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl does not copy the header list either, so it must outlive the transfer.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, req.pHeaderList);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, job);  // the job travels with its transfer
    // The watching header callback needs the whole job; the plain one the text.
    if (m_config.bWatchTokenError) {
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, m_headerCallback);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(job));
    } else {
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, m_WriteCallback);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(&req.strRcvHd));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, m_WriteCallback);
    // Body and header text land in the job's fields, which m_RunOnDone reads when the transfer
    // ends.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &req.strRcvBody);

    if (m_config.bFreshConnections) {
        int nFresh = m_nFreshConnect.load();
        // Takes one from the counter only while it is positive; nFresh keeps the value from before
        // the decrement. With a count of 2, the next two transfers connect afresh and the third
        // sees 0.
        while (nFresh > 0 && !m_nFreshConnect.compare_exchange_weak(nFresh, nFresh - 1)) {
        }
        if (nFresh > 0) {
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        }
    }
    return easy;
}

// Each socket has one libevent event, stored both in m_mapSocketEvent and as libcurl's socket
// pointer. Events of removed sockets are kept in m_vecIdleEvents for reuse and are freed only by
// m_ReleaseWorkerState.
int CVELTHttpEngine::m_SocketCallback(CURL* easy, curl_socket_t s, int what, void* userp, void* socketp)
{
    CVELTHttpEngine* self = static_cast<CVELTHttpEngine*>(userp);
    VELT_LOGI("m_SocketCallback IN");
    VELT_LOGI("socket action = %s", (what >= 0 && what <= CURL_POLL_REMOVE) ? action_str[what] : "unknown");
    event* pEvent = static_cast<event*>(socketp);
    if (what == CURL_POLL_REMOVE) {
        if (pEvent != nullptr) {
            VELT_LOGI("The event has been added, delete it!");
            event_del(pEvent);
            self->m_vecIdleEvents.push_back(pEvent);
            self->m_mapSocketEvent.erase(s);
        }
        curl_multi_assign(self->m_pMulti, s, nullptr);
        return 0;
    }
    // CURL_POLL_IN gives EV_READ, and CURL_POLL_INOUT gives EV_READ and EV_WRITE; every event is
    // persistent.
    const short kind = EV_PERSIST | ((what & CURL_POLL_IN) ? EV_READ : 0) | ((what & CURL_POLL_OUT) ? EV_WRITE : 0);
    if (pEvent != nullptr) {
        // The socket keeps its one event; only what it waits for changes.
        VELT_LOGI("The event has been added, delete it!");
        // event_assign must not be used on a pending event, hence the event_del first.
        event_del(pEvent);
        event_assign(pEvent, self->m_pEventBase, s, kind, m_EventCallback, self);
    } else {
        if (!self->m_vecIdleEvents.empty()) {
            pEvent = self->m_vecIdleEvents.back();
            self->m_vecIdleEvents.pop_back();
            event_assign(pEvent, self->m_pEventBase, s, kind, m_EventCallback, self);
        } else {
            pEvent = event_new(self->m_pEventBase, s, kind, m_EventCallback, self);
        }
        if (pEvent == nullptr) {
            return -1;
        }
        self->m_mapSocketEvent[s] = pEvent;
        curl_multi_assign(self->m_pMulti, s, pEvent);
    }
    VELT_LOGI("Created new event");
    event_add(pEvent, nullptr);
    return 0;
}

int CVELTHttpEngine::m_MultiTimerCallback(CURLM* multi, long timeout_ms, void* userp)
{
    CVELTHttpEngine* self = static_cast<CVELTHttpEngine*>(userp);
    VELT_LOGI("m_MultiTimerCallback IN, set timeout to %ld ms", timeout_ms);
    // A value of -1 asks for the timer to be removed. 1500 ms becomes {1 s, 500000 us}, and 0
    // fires on the next loop pass.
    if (timeout_ms >= 0) {
        struct timeval timeout = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
        evtimer_add(self->m_pTimerEvent, &timeout);
    } else {
        evtimer_del(self->m_pTimerEvent);
    }
    return 0;
}

void CVELTHttpEngine::m_TimerCallback(evutil_socket_t fd, short events, void* userdata)
{
    CVELTHttpEngine* self = static_cast<CVELTHttpEngine*>(userdata);
    VELT_LOGI("m_TimerCallback IN");
    // Lets libcurl handle its time-outs, then collects any transfers that finished.
    CURLMcode code = curl_multi_socket_action(self->m_pMulti, CURL_SOCKET_TIMEOUT, 0, &self->m_nRunningHandles);
    if (code != CURLM_OK) {
        VELT_LOGI("curl_multi_socket_action failed : %s", m_McodeToString(code).c_str());
    }
    self->m_HandleCurlMsg();
}

void CVELTHttpEngine::m_EventCallback(evutil_socket_t fd, short events, void* userdata)
{
    CVELTHttpEngine* self = static_cast<CVELTHttpEngine*>(userdata);
    // Translates libevent's flags into libcurl's: a readable socket gives CURL_CSELECT_IN, a
    // writable one CURL_CSELECT_OUT.
    const int action = ((events & EV_READ) ? CURL_CSELECT_IN : 0) | ((events & EV_WRITE) ? CURL_CSELECT_OUT : 0);
    CURLMcode code = curl_multi_socket_action(self->m_pMulti, fd, action, &self->m_nRunningHandles);
    if (code != CURLM_OK) {
        VELT_LOGI("curl_multi_socket_action failed : %s", m_McodeToString(code).c_str());
    }
    self->m_HandleCurlMsg();
    // With no transfer running, the pending timer is dropped so it does not wake the loop.
    if (self->m_nRunningHandles <= 0) {
        VELT_LOGI("No more active handle; remove timer");
        if (evtimer_pending(self->m_pTimerEvent, nullptr)) {
            evtimer_del(self->m_pTimerEvent);
        }
    }
}

void CVELTHttpEngine::m_HandleCurlMsg()
{
    VELT_LOGI("m_HandleCurlMsg IN, Remaining handles : %d", m_nRunningHandles);
    int nLeft = 0;
    // Each message read is removed from libcurl's queue, and only CURLMSG_DONE is handled. A done
    // message without a job ends this pass, and the rest wait for the next one.
    while (CURLMsg* msg = curl_multi_info_read(m_pMulti, &nLeft)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        CVELTHttpJob* job = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
        if (job == nullptr) {
            VELT_LOGI("pReqData == NULL. Please check it.");
            break;
        }
        m_RunOnDone(msg->easy_handle, msg->data.result);
    }
    VELT_LOGI("m_HandleCurlMsg out");
}

// Answers only a transfer whose key is still in m_mapRequest. The entry is erased first; then a
// CURLE_OK result whose header text lacks the closing blank line becomes CURLE_PARTIAL_FILE before
// the response is composed.
void CVELTHttpEngine::m_RunOnDone(CURL* easy, CURLcode result)
{
    CVELTHttpJob* job = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
    const VELTHttpFields& req = job->m_fields;
    auto found = m_mapRequest.find(job->m_key);
    if (found != m_mapRequest.end()) {
        m_mapRequest.erase(found);
        if (result == CURLE_OK && !HeaderBlockEnded(req.strRcvHd)) {
            VELT_LOGE("the header block ended without its blank line, the reply is partial");
            result = CURLE_PARTIAL_FILE;
        }
        Json::Value headers;
        // Header fields are parsed only when some header text arrived; otherwise headers stays
        // null.
        if (!req.strRcvHd.empty()) {
            m_GrepHeaderInfo(req, headers);
        }
        const VELTResponseInput input{req.strUrl,     req.strReqId, req.strRcvBody, req.strRcvHd,
                                      req.strFullurl, req.nStatus,  req.strReason,  headers};
        job->Deliver(VELTComposeResponse(input, result, m_config.szTransferError));
    } else {
        VELT_LOGI("can not find the request from the request map");
    }
    // Removing the transfer hands its sockets back through CURL_POLL_REMOVE.
    m_setTransfers.erase(easy);
    curl_multi_remove_handle(m_pMulti, easy);
    m_KeepEasyHandle(easy);
    if (req.pHeaderList != nullptr) {
        VELT_LOGI("before delete object, free header list");
    }
    // The job goes last, because req refers into it and is read up to here.
    delete job;
}

// Ends a transfer without delivering anything; an unknown key is ignored. The job deleted here is
// the one that made the transfer; m_TakeJob deletes the cancel job itself.
void CVELTHttpEngine::m_CancelRequest(const VELTTransferKey& key)
{
    VELT_LOGI("m_CancelRequest IN, reqId = %s", key.second.c_str());
    auto found = m_mapRequest.find(key);
    if (found == m_mapRequest.end()) {
        return;
    }
    VELT_LOGI("find the request from the request map, begin to cancel the request");
    CURL* easy = found->second;
    m_mapRequest.erase(found);
    m_setTransfers.erase(easy);
    curl_multi_remove_handle(m_pMulti, easy);
    CVELTHttpJob* job = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
    m_KeepEasyHandle(easy);
    delete job;
}

// The handle kept last is reused first; curl_easy_init can still return nullptr.
CURL* CVELTHttpEngine::m_TakeEasyHandle()
{
    if (m_vecIdleHandles.empty()) {
        return curl_easy_init();
    }
    CURL* easy = m_vecIdleHandles.back();
    m_vecIdleHandles.pop_back();
    return easy;
}

// Reset drops every option of the ended transfer (its URL, headers, private
// job, callbacks); the multi handle keeps the connections either way.
void CVELTHttpEngine::m_KeepEasyHandle(CURL* easy)
{
    // At most 64 handles are kept; when the pool is full, the handle is freed instead.
    if (m_vecIdleHandles.size() >= kIdleHandles) {
        curl_easy_cleanup(easy);
        return;
    }
    curl_easy_reset(easy);
    m_vecIdleHandles.push_back(easy);
}

size_t CVELTHttpEngine::m_WriteCallback(void* ptr, size_t size, size_t nmemb, void* userdata)
{
    VELT_LOGI("m_WriteCallback IN");
    return AppendReceived(ptr, size, nmemb, userdata, false);
}

size_t CVELTHttpEngine::m_headerCallback(void* ptr, size_t size, size_t nmemb, void* userdata)
{
    CVELTHttpJob* job = static_cast<CVELTHttpJob*>(userdata);
    // userdata is the job itself, set by m_CreateCurlEasyHandle when token errors are watched.
    return m_WatchedHeaderLine(ptr, size, nmemb, job != nullptr ? &job->m_fields : nullptr);
}

size_t CVELTHttpEngine::m_WatchedHeaderLine(void* ptr, size_t size, size_t nmemb, const VELTHttpFields* pFields)
{
    VELT_LOGI("m_headerCallback IN");
    // Only an "errorcode" line is watched: other header lines are not copied.
    // The token state is the platform's: only its own servers (key paths) may
    // set it, never a server an application named by URL.
    static const char kWatched[] = "errorcode";
    const size_t nBytes = size * nmemb;
    // Matched case-sensitively at the line's start, and only for requests with bSmartTVHeader set:
    // "errorcode: X\r\n" is passed on as "errorcode: X". Every line, watched or not, is still
    // appended to the header text.
    if (pFields != nullptr && pFields->bSmartTVHeader && ptr != nullptr && nBytes >= sizeof(kWatched) - 1 &&
        std::memcmp(ptr, kWatched, sizeof(kWatched) - 1) == 0) {
        std::string strLine(static_cast<const char*>(ptr), nBytes);
        strLine.erase(strLine.find_last_not_of("\r\n") + 1);
        VELTWatchTokenError(strLine);
    }
    return AppendReceived(ptr, size, nmemb, pFields != nullptr ? &pFields->strRcvHd : nullptr, true);
}

void CVELTHttpEngine::m_SendFailRequest(CVELTHttpJob* job, const std::string& reason)
{
    job->Deliver(m_FailureOf(job->m_fields, reason));
}

Json::Value CVELTHttpEngine::m_FailureOf(const VELTHttpFields& req, const std::string& reason)
{
    // A request that never became a transfer is answered as failed all the
    // same, so that its caller learns it has ended.
    VELT_LOGE("request %s not sent: %s", req.strReqId.c_str(), reason.c_str());
    // CURLE_FAILED_INIT marks a request that never ran.
    return VELTComposeFailure(req.strUrl, req.strReqId, req.strFullurl, CURLE_FAILED_INIT, reason);
}

void CVELTHttpEngine::m_GrepHeaderInfo(const VELTHttpFields& fields, Json::Value& headers) const
{
    VELT_LOGI("m_GrepHeaderInfo");
    VELTParseHeaderBlock(fields.strRcvHd, m_config.eStatusLine, headers, fields.nStatus, fields.strReason);
}

std::string CVELTHttpEngine::m_McodeToString(CURLMcode code)
{
    static const char* const kNames[] = {"CURLM_CALL_MULTI_PERFORM", "CURLM_OK", "CURLM_BAD_HANDLE",
                                         "CURLM_BAD_EASY_HANDLE", "CURLM_OUT_OF_MEMORY", "CURLM_INTERNAL_ERROR",
                                         "CURLM_BAD_SOCKET", "CURLM_UNKNOWN_OPTION"};
    const int nCode = static_cast<int>(code);
    // The table starts at -1, so the index is nCode + 1: CURLM_OK (0) gives entry 1. Codes above
    // 6, other than 13, give CURLM_unknown.
    if (nCode >= -1 && nCode <= 6) {
        return kNames[nCode + 1];
    }
    return nCode == 13 ? "CURLM_LAST" : "CURLM_unknown";
}
