// The loopback HTTP server: an evhttp on its own event base and thread.
// Everything libevent touches lives on the loop thread while it runs; Start
// prepares it before the thread starts and Stop frees it after the join.
// Requests that wait (delay, never answer, raw) are kept in a list owned by the
// loop. Should libevent notice that such a client has gone, it detaches the
// request from its connection and leaves it to us; replying then only frees it.
#include "EmuHttpServer.h"

#include "EmuHttpReplies.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/http.h>
#include <event2/keyvalq_struct.h>
#include <event2/util.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace veltemu {
namespace {

// Binding only to the loopback address means the server can be reached from this host alone; Url
// builds its address from the same host.
const char kLoopback[] = "127.0.0.1";
// These limits go to evhttp, which turns away larger requests itself, so such requests never reach
// OnRequest or Record.
const ev_ssize_t kMaxHeaderBytes = 64 * 1024;
const ev_ssize_t kMaxBodyBytes = 16 * 1024 * 1024;

// Cuts the URI at the first '?' or '#', so "/a/b?x=1" gives "/a/b". With neither character, npos
// makes substr return the whole string.
std::string PathOf(const std::string& uri)
{
    return uri.substr(0, uri.find_first_of("?#"));
}

// An empty route method matches every method. With prefix set, the path only has to start with
// route.path, byte for byte: route "/api" matches "/api/x" and also "/apix".
bool Matches(const EmuHttpRoute& route, const std::string& method, const std::string& path)
{
    if (!route.method.empty() && route.method != method) {
        return false;
    }
    return path == route.path || (route.prefix && path.compare(0, route.path.size(), route.path) == 0);
}

using EventBasePtr = std::unique_ptr<event_base, decltype(&event_base_free)>;
using EvhttpPtr = std::unique_ptr<evhttp, decltype(&evhttp_free)>;
using EventPtr = std::unique_ptr<event, decltype(&event_free)>;

}  // namespace

// The fields under mutex are read and written both by the loop thread and by callers of the public
// methods. The loop state is touched only by Start and Stop while no loop thread runs, and by the
// loop thread while it does.
struct EmuHttpServer::Impl {
    // A request whose answer waits for a timer, or for nothing (never answer).
    // The request itself belongs to libevent until it is answered.
    struct Pending {
        // Lets the static OnTimer reach the pending list to take its own entry out of it.
        Impl* impl;
        evhttp_request* req;
        // Stays null for a never-answer reply; otherwise it is a one-shot timer whose argument is
        // this entry.
        EventPtr timer;
        // A copy of the routed reply, so a later SetRoutes cannot change an answer that is already
        // waiting.
        EmuHttpReply reply;
    };

    // Guarded by mutex.
    mutable std::mutex mutex;
    // Notified by Record after each request and waited on by WaitForRequests.
    mutable std::condition_variable requestArrived;
    std::vector<EmuHttpRoute> routes;
    // Holds at most kEmuHttpRecordedRequests records; Record drops the oldest first.
    std::deque<EmuHttpRequest> requests;
    std::size_t connectionCount = 0;
    // Counts every request since the last ClearRecords, including those trimmed from requests, so
    // it can be larger than requests.size().
    std::size_t requestCount = 0;
    // Zero while stopped; after a Start with port 0 it holds the port the kernel chose.
    int port = 0;
    bool running = false;

    // Serialises Start and Stop.
    std::mutex lifeMutex;
    // Loop state: the loop thread's while it runs. Freed in this order: the
    // server and the wake event before their base.
    EventBasePtr base{nullptr, event_base_free};
    EvhttpPtr http{nullptr, evhttp_free};
    EventPtr wake{nullptr, event_free};
    // A pipe whose read end is watched by wake; Stop writes one byte to the write end to end the
    // loop from another thread.
    int wakeFds[2] = {-1, -1};
    // A list, so the address of each Pending stays valid while other entries are added or removed;
    // that address is the timer's argument.
    std::list<Pending> pending;
    std::thread thread;

    bool Open(int wantedPort, std::string* error);
    void Close();
    void Run();

    static bufferevent* OnConnection(event_base* base, void* arg);
    static void OnRequest(evhttp_request* req, void* arg);
    static void OnTimer(evutil_socket_t, short, void* arg);
    static void OnWake(evutil_socket_t fd, short, void* arg);

    void Record(evhttp_request* req);
    EmuHttpReply Route(const std::string& method, const std::string& path) const;
    void Answer(evhttp_request* req, const EmuHttpReply& reply);
};

// Builds the base, the server and the wake pipe, then binds. Any failure returns false and leaves
// the partial state for Close, which Start calls. With port 0 the kernel picks a port, and
// getsockname reads it back.
bool EmuHttpServer::Impl::Open(int wantedPort, std::string* error)
{
    base.reset(event_base_new());
    http.reset(base != nullptr ? evhttp_new(base.get()) : nullptr);
    if (http == nullptr || pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = "cannot create the HTTP server";
        return false;
    }
    // Not EV_PERSIST: the event fires once, which is enough, since one wake ends the loop. Its
    // argument is the base that OnWake breaks.
    wake.reset(event_new(base.get(), wakeFds[0], EV_READ, &Impl::OnWake, base.get()));
    if (wake == nullptr || event_add(wake.get(), nullptr) != 0) {
        *error = "cannot create the HTTP server";
        return false;
    }
    evhttp* server = http.get();
    evhttp_set_allowed_methods(server, EmuHttpAllMethods());
    // With no default content type, libevent adds no Content-Type header of its own, so a reply
    // carries only the headers it sets.
    evhttp_set_default_content_type(server, nullptr);
    evhttp_set_max_headers_size(server, kMaxHeaderBytes);
    evhttp_set_max_body_size(server, kMaxBodyBytes);
    // evhttp calls this for each accepted connection, which is how connections get counted.
    evhttp_set_bevcb(server, &Impl::OnConnection, this);
    evhttp_set_gencb(server, &Impl::OnRequest, this);
    // The cast cannot truncate, because Start has already rejected ports outside 0..65535.
    evhttp_bound_socket* bound = evhttp_bind_socket_with_handle(server, kLoopback,
                                                                static_cast<ev_uint16_t>(wantedPort));
    if (bound == nullptr) {
        *error = std::string("cannot listen on ") + kLoopback + ":" + std::to_string(wantedPort) + ": " +
                 evutil_socket_error_to_string(EVUTIL_SOCKET_ERROR());
        return false;
    }
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (getsockname(evhttp_bound_socket_get_fd(bound), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *error = "cannot read the listening port";
        return false;
    }
    // Port() reads port from other threads, so it is written under the mutex.
    std::lock_guard<std::mutex> lock(mutex);
    port = ntohs(address.sin_port);
    return true;
}

// After the loop has ended (or never ran).
void EmuHttpServer::Impl::Close()
{
    // Runs only when no loop thread is running, either after the join or after a failed Open, so
    // nothing else touches pending or the loop state.
    for (Pending& p : pending) {
        // A request still on its connection goes with the server; one that
        // libevent detached when its client left is ours to free.
        if (evhttp_request_get_connection(p.req) == nullptr) {
            evhttp_request_free(p.req);
        }
    }
    // Destroying the entries frees their timers while the base still exists.
    pending.clear();
    http.reset();
    wake.reset();
    base.reset();
    // Each descriptor is reset to -1, so a second Close, or a Close after pipe2 failed, closes
    // nothing twice.
    for (int& fd : wakeFds) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    port = 0;
    running = false;
}

// Blocks in the loop until OnWake breaks it; Stop then joins this thread.
void EmuHttpServer::Impl::Run()
{
    pthread_setname_np(pthread_self(), "velt-tv-http");
    // libevent writes with writev: a write to a client that has gone must fail
    // with EPIPE on this thread, not end the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // pthread_sigmask changes only this thread's mask, so SIGPIPE handling in the rest of the
    // process stays as it was.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    event_base_dispatch(base.get());
}

// Returns a bufferevent with no socket, which evhttp attaches to the accepted one.
// BEV_OPT_CLOSE_ON_FREE closes that socket when the bufferevent is freed.
bufferevent* EmuHttpServer::Impl::OnConnection(event_base* base, void* arg)
{
    auto* impl = static_cast<Impl*>(arg);
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        ++impl->connectionCount;
    }
    return bufferevent_socket_new(base, -1, BEV_OPT_CLOSE_ON_FREE);
}

// The request is recorded before it is routed, so requests that get the not-found reply or are
// never answered still show up in Requests.
void EmuHttpServer::Impl::OnRequest(evhttp_request* req, void* arg)
{
    auto* impl = static_cast<Impl*>(arg);
    impl->Record(req);
    const char* uri = evhttp_request_get_uri(req);
    EmuHttpReply reply = impl->Route(EmuHttpMethodText(evhttp_request_get_command(req)),
                                     PathOf(uri != nullptr ? uri : ""));
    impl->Answer(req, reply);
}

// Copies the method, URI, headers in arrival order (duplicates kept) and the full body length, but
// only the first kEmuHttpRecordedBodyBytes bytes of the body. If the limit were 64, a 100-byte
// body would record bodyBytes 100 with 64 bytes of body.
void EmuHttpServer::Impl::Record(evhttp_request* req)
{
    EmuHttpRequest record;
    record.method = EmuHttpMethodText(evhttp_request_get_command(req));
    const char* uri = evhttp_request_get_uri(req);
    record.uri = uri != nullptr ? uri : "";
    const evkeyvalq* headers = evhttp_request_get_input_headers(req);
    for (const evkeyval* kv = headers->tqh_first; kv != nullptr; kv = kv->next.tqe_next) {
        record.headers.emplace_back(kv->key, kv->value);
    }
    evbuffer* body = evhttp_request_get_input_buffer(req);
    record.bodyBytes = evbuffer_get_length(body);
    record.body.resize(record.bodyBytes < kEmuHttpRecordedBodyBytes ? record.bodyBytes
                                                                   : kEmuHttpRecordedBodyBytes);
    evbuffer_copyout(body, &record.body[0], record.body.size());
    char* peer = nullptr;
    ev_uint16_t peerPort = 0;
    // Only the peer's port is kept; the address string is left unused.
    evhttp_connection_get_peer(evhttp_request_get_connection(req), &peer, &peerPort);
    record.peerPort = peerPort;

    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(std::move(record));
    // Trims from the front, so the newest kEmuHttpRecordedRequests records remain.
    while (requests.size() > kEmuHttpRecordedRequests) {
        requests.pop_front();
    }
    ++requestCount;
    // Waiters test requestCount, which has already gone up at this point.
    requestArrived.notify_all();
}

// The first matching route in vector order wins. The lock is held because SetRoutes can replace
// routes from any thread, and the reply is returned by value so that it outlives the lock.
EmuHttpReply EmuHttpServer::Impl::Route(const std::string& method, const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const EmuHttpRoute& route : routes) {
        if (Matches(route, method, path)) {
            return route.reply;
        }
    }
    return EmuHttpNotFound();
}

// A plain reply is sent at once. A delayed, never-answered or raw reply is parked in pending
// first.
void EmuHttpServer::Impl::Answer(evhttp_request* req, const EmuHttpReply& reply)
{
    if (!reply.neverAnswer && reply.delayMs == 0 && reply.raw.empty()) {
        EmuHttpSendReply(req, reply);
        return;
    }
    pending.push_back(Pending{this, req, EventPtr(nullptr, event_free), reply});
    Pending& p = pending.back();
    // A never-answered request has no timer and stays in pending until Close.
    if (reply.neverAnswer) {
        return;
    }
    // Raw replies always go through the timer, so the connection is taken over
    // outside evhttp's own callbacks.
    p.timer.reset(evtimer_new(base.get(), &Impl::OnTimer, &p));
    // The delay is split into seconds and microseconds: 1500 ms gives {1, 500000}. A raw reply
    // with delay 0 fires on the loop's next pass.
    const timeval delay{reply.delayMs / 1000, (reply.delayMs % 1000) * 1000};
    if (p.timer == nullptr || evtimer_add(p.timer.get(), &delay) != 0) {
        // Called directly, OnTimer takes p off the list and answers within this call, so p must
        // not be used afterwards.
        OnTimer(-1, 0, &p);  // answer at once rather than never
    }
}

// The request and reply are taken out of the entry first, because remove_if destroys the Pending
// that p points to, its timer included. After that line only the locals are used.
void EmuHttpServer::Impl::OnTimer(evutil_socket_t, short, void* arg)
{
    auto* p = static_cast<Pending*>(arg);
    evhttp_request* req = p->req;
    EmuHttpReply reply = std::move(p->reply);
    p->impl->pending.remove_if([p](const Pending& entry) { return &entry == p; });
    if (reply.raw.empty()) {
        EmuHttpSendReply(req, reply);
    } else {
        EmuHttpSendRaw(req, reply.raw);
    }
}

// arg is the base given in Open; the loop ends once the current callbacks return. The byte in the
// pipe is never read.
void EmuHttpServer::Impl::OnWake(evutil_socket_t, short, void* arg)
{
    event_base_loopbreak(static_cast<event_base*>(arg));
}

EmuHttpServer::EmuHttpServer() : m_impl(new Impl()) {}

// Stopping here joins the loop thread before Impl, which it uses, is destroyed.
EmuHttpServer::~EmuHttpServer() { Stop(); }

// error may be null; messages then go to a local string. Port 0 is accepted and lets the kernel
// choose.
bool EmuHttpServer::Start(int port, std::string* error)
{
    std::string ignored;
    std::string* err = error != nullptr ? error : &ignored;
    if (port < 0 || port > 65535) {
        *err = "port " + std::to_string(port) + " is out of range";
        return false;
    }
    std::lock_guard<std::mutex> life(m_impl->lifeMutex);
    if (Running()) {
        *err = "the server runs already";
        return false;
    }
    // The Running check and Open happen under lifeMutex, so two concurrent Starts cannot both
    // open.
    if (!m_impl->Open(port, err)) {
        // Frees whatever Open created before it failed.
        m_impl->Close();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Set before the thread starts, so Running is true as soon as Start returns.
        m_impl->running = true;
    }
    // From here on, the loop state belongs to the loop thread until Stop joins it.
    m_impl->thread = std::thread(&Impl::Run, m_impl.get());
    return true;
}

// Does nothing unless a loop thread exists. The one-byte write, retried on EINTR, wakes the loop.
// The join comes before Close, because Close frees state that the loop uses.
void EmuHttpServer::Stop()
{
    std::lock_guard<std::mutex> life(m_impl->lifeMutex);
    if (!m_impl->thread.joinable()) {
        return;
    }
    const char byte = 0;
    while (write(m_impl->wakeFds[1], &byte, 1) < 0 && errno == EINTR) {
    }
    m_impl->thread.join();
    m_impl->Close();
}

bool EmuHttpServer::Running() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->running;
}

int EmuHttpServer::Port() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->port;
}

void EmuHttpServer::SetRoutes(std::vector<EmuHttpRoute> routes)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->routes = std::move(routes);
}

std::size_t EmuHttpServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->connectionCount;
}

std::size_t EmuHttpServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requestCount;
}

std::vector<EmuHttpRequest> EmuHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return std::vector<EmuHttpRequest>(m_impl->requests.begin(), m_impl->requests.end());
}

// Compares the total requestCount, not the number of kept records, and counts from the last
// ClearRecords. Returns true at once if the count is already reached, and false on timeout.
bool EmuHttpServer::WaitForRequests(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->requestArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                           [this, count] { return m_impl->requestCount >= count; });
}

// Routes and waiting requests are left as they are; only the records and the counters go.
void EmuHttpServer::ClearRecords()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->requests.clear();
    m_impl->connectionCount = 0;
    m_impl->requestCount = 0;
}

}  // namespace veltemu
