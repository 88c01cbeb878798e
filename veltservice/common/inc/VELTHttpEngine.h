// The HTTP engine both request managers are built on: one worker thread whose
// libevent loop drives a libcurl multi handle through the socket interface.
// Callers hand records over a pipe that carries each record's address; every
// other member is used on the worker only, without locks. The two instances
// differ in their record type and in the traits of VELTHttpEngineTraits.
#ifndef VELT_COMMON_HTTP_ENGINE_H
#define VELT_COMMON_HTTP_ENGINE_H

#include <curl/curl.h>
#include <event2/event.h>
#include <json/json.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "VELTHttpRequest.h"

template <class Record>
class CVELTHttpEngine {
public:
    // Hands a record to the worker; any thread. False (and the record
    // released) when the pipe would not take it.
    bool m_WritePipe(Record* req);

    // Ends the worker's loop and waits for it; transfers still in flight are
    // dropped without a response. Any thread but the worker; idempotent.
    void StopWorker();

    // Fills headers, nStatus and strReason from the received header text.
    void m_GrepHeaderInfo(Record* req, Json::Value& headers);

    static std::string m_McodeToString(CURLMcode code);

protected:
    CVELTHttpEngine();
    ~CVELTHttpEngine();

    bool m_ThreadInit();
    static void m_ThreadEntrance(void* userdata);
    static void m_PipeCallback(evutil_socket_t fd, short events, void* userdata);
    CURL* m_CreateCurlEasyHandle(Record* req);
    static int m_SocketCallback(CURL* easy, curl_socket_t s, int what, void* userp, void* socketp);
    static int m_MultiTimerCallback(CURLM* multi, long timeout_ms, void* userp);
    static void m_TimerCallback(evutil_socket_t fd, short events, void* userdata);
    static void m_EventCallback(evutil_socket_t fd, short events, void* userdata);
    void m_HandleCurlMsg();
    void m_CancelRequest(const VELTTransferKey& key);
    static size_t m_WriteCallback(void* ptr, size_t size, size_t nmemb, void* userdata);
    static size_t m_headerCallback(void* ptr, size_t size, size_t nmemb, void* userdata);
    void m_SendFailRequest(Record* req, std::string reason);

    std::thread m_thread;
    CURLM* m_pMulti = nullptr;
    int m_nRunningHandles = 0;
    std::map<VELTTransferKey, CURL*> m_mapRequest;
    event_base* m_pEventBase = nullptr;
    event* m_pTimerEvent = nullptr;
    event* m_pPipeEvent = nullptr;
    // One event per socket, owned by the socket: made when libcurl first
    // reports it, changed in place, freed on CURL_POLL_REMOVE. A transfer may
    // use several sockets (a name resolving to ::1 and 127.0.0.1).
    std::map<curl_socket_t, event*> m_mapSocketEvent;
    int m_nPipeFd[2] = {-1, -1};
    std::atomic<int> m_nFreshConnect{0};

private:
    void m_TakeRecord(Record* req);
    void m_RunOnDone(CURL* easy, CURLcode result);
    void m_ReleaseWorkerState();
    bool m_WriteToPipe(const void* pMessage);

    // Every transfer added to the multi handle, so that none outlives the
    // worker even when its id was shared with another one.
    std::set<CURL*> m_setTransfers;
    std::atomic<bool> m_bStopped{false};
};

#endif
