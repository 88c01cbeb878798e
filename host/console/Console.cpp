/*
 * Runs the console's HTTP server on its own libevent loop thread. Start opens the server, the
 * token guard, the timers and two eventfds, then Run dispatches until Stop writes the stop
 * eventfd. Serve passes each request through the guard. It serves GET for the event stream and the
 * static assets, and POST under /api/ by parsing a line and handing it to the CConsoleActions
 * worker, whose finished answers are replied to from OnWake on the loop. Library events from any
 * thread go through a bounded inbox and the wake eventfd. OnWake and a 250 ms poll feed the
 * CConsoleWatch, whose messages Publish sends to the open streams.
 */
#include "Console.h"

#include <arpa/inet.h>
#include <event2/event.h>
#include <event2/http.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "CallTable.h"
#include "ConsoleActions.h"
#include "ConsoleAssets.h"
#include "ConsoleHttp.h"
#include "ConsoleStreams.h"
#include "ConsoleWatch.h"
#include "EntryPoints.h"
#include "HostRuntime.h"
#include "LineMembers.h"
#include "PlatformVerbs.h"
#include "RequestDispatcher.h"

namespace {

// Every 250 ms OnPoll asks the watch for changes to push.
const timeval kPollInterval{0, 250 * 1000};
// Every 15 s the streams are asked to send a heartbeat.
const timeval kHeartbeatInterval{15, 0};
const int kIdleConnectionSeconds = 60;
const std::size_t kMaxHeaderBytes = 16 * 1024;
// Library events waiting for the loop; beyond this the oldest are dropped.
const std::size_t kMaxInbox = 1000;

using EventBasePtr = std::unique_ptr<event_base, decltype(&event_base_free)>;
using EvhttpPtr = std::unique_ptr<evhttp, decltype(&evhttp_free)>;
using EventPtr = std::unique_ptr<event, decltype(&event_free)>;

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// {"call": {name: [func names]}}: what the composer completes.
Json::Value CallNames()
{
    Json::Value calls(Json::objectValue);
    for (const std::string& name : EntryPointNames()) {
        calls[name] = Json::Value(Json::arrayValue);
        for (const std::string& func : FuncNames(name)) {
            calls[name].append(func);
        }
    }
    return calls;
}

Json::Value ErrorAnswer(const std::string& text)
{
    Json::Value answer(Json::objectValue);
    answer["error"] = text;
    return answer;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search restarts after the inserted text, so a replacement that itself contains from is
    // not replaced again. Example: "a__TOKEN__b" with "XY" gives "aXYb".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

struct CConsole::Impl {
    Impl(HostRuntime& runtime, const ConsoleAddress& where) : host(runtime), address(where) {}

    HostRuntime& host;
    ConsoleAddress address;
    // Set only once Open has bound the socket, because the host names it admits depend on the real
    // port.
    std::optional<CConsoleGuard> guard;

    // Loop state, the loop thread's while it runs. Freed in this order: the
    // server and the events before their base.
    EventBasePtr base{nullptr, event_base_free};
    EvhttpPtr http{nullptr, evhttp_free};
    // wake reads wakeFd and stop reads stopFd. poll and heartbeat are persistent timers. sweep is
    // a one-shot timer that Open does not add itself; it is handed to the streams.
    EventPtr wake{nullptr, event_free};
    EventPtr poll{nullptr, event_free};
    EventPtr heartbeat{nullptr, event_free};
    EventPtr sweep{nullptr, event_free};
    EventPtr stop{nullptr, event_free};
    int wakeFd = -1;
    int stopFd = -1;
    std::thread thread;
    CConsoleWatch watch;
    std::unique_ptr<CConsoleStreams> streams;
    std::unique_ptr<CConsoleActions> actions;
    CLineParser parser;

    // Library events on their way to the loop; any thread. The wake descriptor
    // is written under the lock, so that Close never closes it under a writer.
    std::mutex inboxMutex;
    // Each event paired with its arrival time in milliseconds.
    std::deque<std::pair<Json::Value, long long>> inbox;
    // False before Open finishes and after Close. In those states OnLibraryEvent drops events
    // instead of writing to a missing or closed eventfd.
    bool inboxOpen = false;

    bool Open(std::string* error);
    void Run();
    void Close();
    void Publish(const std::vector<Json::Value>& messages);
    void Serve(evhttp_request* req);
    void Act(evhttp_request* req, const ConsoleRequest& request);
    bool SubmitLine(evhttp_request* req, LineHandler handle, Json::Value line);

    static void OnRequest(evhttp_request* req, void* arg);
    static void OnWake(evutil_socket_t fd, short, void* arg);
    static void OnPoll(evutil_socket_t, short, void* arg);
    static void OnHeartbeat(evutil_socket_t, short, void* arg);
    static void OnSweep(evutil_socket_t, short, void* arg);
    static void OnStop(evutil_socket_t, short, void* arg);
};

bool CConsole::Impl::Open(std::string* error)
{
    std::string token;
    if (!NewConsoleToken(&token)) {
        *error = "cannot draw the console's token from the kernel's random source";
        return false;
    }
    // Reading an eventfd returns its counter and resets it, so several wake-ups written before the
    // loop runs lead to a single OnWake.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    base.reset(event_base_new());
    // If event_base_new fails, http stays null and the check below reports it.
    http.reset(base != nullptr ? evhttp_new(base.get()) : nullptr);
    if (http == nullptr || wakeFd < 0 || stopFd < 0) {
        *error = "cannot create the console's HTTP server";
        return false;
    }
    wake.reset(event_new(base.get(), wakeFd, EV_READ | EV_PERSIST, &Impl::OnWake, this));
    stop.reset(event_new(base.get(), stopFd, EV_READ, &Impl::OnStop, this));
    poll.reset(event_new(base.get(), -1, EV_PERSIST, &Impl::OnPoll, this));
    heartbeat.reset(event_new(base.get(), -1, EV_PERSIST, &Impl::OnHeartbeat, this));
    sweep.reset(event_new(base.get(), -1, 0, &Impl::OnSweep, this));
    if (wake == nullptr || stop == nullptr || poll == nullptr || heartbeat == nullptr || sweep == nullptr ||
        event_add(wake.get(), nullptr) != 0 || event_add(stop.get(), nullptr) != 0 ||
        event_add(poll.get(), &kPollInterval) != 0 || event_add(heartbeat.get(), &kHeartbeatInterval) != 0) {
        *error = "cannot create the console's HTTP server";
        return false;
    }
    evhttp* server = http.get();
    // Every method reaches Serve, which refuses all but GET and POST with the
    // console's own headers.
    evhttp_set_allowed_methods(server, EVHTTP_REQ_GET | EVHTTP_REQ_POST | EVHTTP_REQ_HEAD | EVHTTP_REQ_PUT |
                                           EVHTTP_REQ_DELETE | EVHTTP_REQ_OPTIONS | EVHTTP_REQ_TRACE |
                                           EVHTTP_REQ_CONNECT | EVHTTP_REQ_PATCH);
    // With a null type, evhttp adds no Content-Type of its own to replies.
    evhttp_set_default_content_type(server, nullptr);
    evhttp_set_max_headers_size(server, kMaxHeaderBytes);
    // A POST body is bounded like a host input line, at kMaxLineBytes.
    evhttp_set_max_body_size(server, kMaxLineBytes);
    evhttp_set_timeout(server, kIdleConnectionSeconds);
    evhttp_set_gencb(server, &Impl::OnRequest, this);
    // If the requested port is 0, the kernel picks one, and the real port is read back below.
    evhttp_bound_socket* bound =
        evhttp_bind_socket_with_handle(server, address.strIp.c_str(), static_cast<ev_uint16_t>(address.nPort));
    if (bound == nullptr) {
        *error = "cannot listen on " + ConsoleHostPort(address) + ": " +
                 evutil_socket_error_to_string(EVUTIL_SOCKET_ERROR());
        return false;
    }
    sockaddr_storage bound_address{};
    socklen_t length = sizeof(bound_address);
    if (getsockname(evhttp_bound_socket_get_fd(bound), reinterpret_cast<sockaddr*>(&bound_address), &length) != 0) {
        *error = "cannot read the console's port";
        return false;
    }
    // The bound port replaces the requested one, so Url and the guard's host names use the real
    // port.
    address.nPort = bound_address.ss_family == AF_INET6
                        ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound_address)->sin6_port)
                        : ntohs(reinterpret_cast<sockaddr_in*>(&bound_address)->sin_port);
    guard.emplace(token, ConsoleHostNames(address));
    streams.reset(new CConsoleStreams(sweep.get()));
    const int fd = wakeFd;
    // The worker wakes the loop through the same eventfd as library events, and OnWake then
    // collects the finished actions.
    actions.reset(new CConsoleActions([fd] { eventfd_write(fd, 1); }));
    // The first look, so that the first page finds the TV as it is.
    std::vector<Json::Value> ignored;
    // The messages from this first poll are discarded, because no stream can be open before the
    // loop runs.
    watch.Poll(NowMs(), &ignored);
    // inboxOpen is set last, under the lock, so events are accepted only once wakeFd and the loop
    // state exist.
    std::lock_guard<std::mutex> lock(inboxMutex);
    inboxOpen = true;
    return true;
}

void CConsole::Impl::Run()
{
    pthread_setname_np(pthread_self(), "velt-console");
    // libevent writes with writev: a write to a page that has gone must fail
    // with EPIPE on this thread, not end the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    event_base_dispatch(base.get());
}

// After the loop has ended (or never ran).
void CConsole::Impl::Close()
{
    // Requests whose actions never got a reply are handed back by Stop.
    if (actions != nullptr) {
        for (evhttp_request* req : actions->Stop()) {
            // A request still on its connection goes with the server; one that
            // libevent detached when its page left is ours to free.
            if (evhttp_request_get_connection(req) == nullptr) {
                evhttp_request_free(req);
            }
        }
    }
    if (streams != nullptr) {
        streams->CloseAll();
    }
    {
        std::lock_guard<std::mutex> lock(inboxMutex);
        inboxOpen = false;
        inbox.clear();
    }
    // Freed in order: the server before the events, and the events before the base. The eventfds
    // are closed only after no libevent event watches them.
    http.reset();
    wake.reset();
    stop.reset();
    poll.reset();
    heartbeat.reset();
    sweep.reset();
    base.reset();
    for (int* fd : {&wakeFd, &stopFd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

// Streams belong to the loop thread. Publish is called only from Act, OnWake and OnPoll, all of
// which run on the loop.
void CConsole::Impl::Publish(const std::vector<Json::Value>& messages)
{
    for (const Json::Value& message : messages) {
        streams->Send(message);
    }
}

void CConsole::Impl::OnRequest(evhttp_request* req, void* arg)
{
    static_cast<Impl*>(arg)->Serve(req);
}

void CConsole::Impl::Serve(evhttp_request* req)
{
    ConsoleRequest request;
    if (!ReadConsoleRequest(req, &request)) {
        ReplyText(req, 400, "bad request");
        return;
    }
    // Every path, including the assets and the event stream, passes the guard first. A non-zero
    // status is a refusal, answered with the guard's reason.
    const ConsoleVerdict verdict = guard->Admit(request.ask);
    if (verdict.nStatus != 0) {
        ReplyText(req, verdict.nStatus, verdict.strWhy);
        return;
    }
    // /api/ paths must be POST and every other path GET, so a HEAD, PUT or OPTIONS request gets
    // 405 here.
    const bool action = request.strPath.compare(0, 5, "/api/") == 0;
    if (request.ask.strMethod != (action ? "POST" : "GET")) {
        ReplyText(req, 405, action ? "method not allowed: an action is a POST" : "method not allowed");
        return;
    }
    if (action) {
        Act(req, request);
        return;
    }
    if (request.strPath == "/events") {
        Json::Value first = watch.Snapshot();
        first["calls"] = CallNames();
        // The stream's first message carries the watch's snapshot plus the call and func names for
        // completion. false means the stream limit is already reached.
        if (!streams->Open(req, first)) {
            ReplyText(req, 503, "too many pages are open on this console (at most " +
                                    std::to_string(CConsoleStreams::kMaxStreams) + ")");
        }
        return;
    }
    const ConsoleAsset* asset = FindConsoleAsset(request.strPath);
    if (asset == nullptr) {
        ReplyText(req, 404, "not found");
        return;
    }
    // The page names its script and style with the token, which every request needs.
    ReplyBody(req, asset->contentType,
              request.strPath == "/" ? Replaced(asset->body, "__TOKEN__", guard->Token()) : asset->body);
}

void CConsole::Impl::Act(evhttp_request* req, const ConsoleRequest& request)
{
    Json::Value body;
    try {
        // The body is read with the same parser as input lines. A malformed or non-object body
        // gets 400 with the same error text a script would see.
        body = parser.Parse(request.strBody);
    } catch (const CBadLine& bad) {
        ReplyJson(req, 400, ErrorAnswer(bad.what()));
        return;
    }
    if (request.strPath == "/api/call") {
        SubmitLine(req, HandleCall, body);
    } else if (request.strPath == "/api/platform") {
        SubmitLine(req, ReadingLine<HandlePlatformVerb>, body);
    } else if (request.strPath == "/api/popup") {
        // What the pop-up bridge sends when its pop-up's button is pressed.
        Json::Value reply;
        // body is not const, so operator[] inserts null for a missing member. The type checks
        // below then fail and the request gets 409.
        const Json::Value& seq = body["seq"];
        const Json::Value& button = body["button"];
        // The seq and the button must still match what the watch shows. Otherwise the request gets
        // 409 and nothing is launched.
        if (!seq.isIntegral() || !button.isInt() || !watch.PopupReply(seq.asInt64(), button.asInt(), &reply)) {
            ReplyJson(req, 409, ErrorAnswer("that pop-up, or that button of it, is not on the screen"));
            return;
        }
        Json::Value line(Json::objectValue);
        // The pop-up's reply becomes a launch call made with the pop-up bridge as caller.
        line["call"] = "launch";
        line["request"] = reply;
        line["caller"] = kPopupBridgeId;
        // The watch is told the pop-up was answered only when the worker took the launch. After a
        // 503 it is not told.
        if (SubmitLine(req, HandleCall, line)) {
            std::vector<Json::Value> messages;
            watch.PopupAnswered(&messages);
            Publish(messages);
        }
    } else {
        ReplyJson(req, 404, ErrorAnswer("no such action"));
    }
}

// Runs a host line on the worker; its answer (or error) goes back to the page.
// False when the worker has too much to do (the page is answered 503).
bool CConsole::Impl::SubmitLine(evhttp_request* req, LineHandler handle, Json::Value line)
{
    HostRuntime* runtime = &host;
    // line is copied into the closure, which runs on the actions worker rather than the loop
    // thread. A CBadLine or any other exception becomes an error object, so the page always gets
    // JSON, and a handler that returns no answer gives {}.
    const bool taken = actions->Submit(req, [handle, line, runtime]() mutable {
        try {
            std::optional<Json::Value> answer = handle(line, *runtime);
            if (answer && line.isMember("tag")) {
                (*answer)["tag"] = line["tag"];
            }
            return answer ? *answer : Json::Value(Json::objectValue);
        } catch (const CBadLine& bad) {
            return ErrorAnswer(bad.what());
        } catch (const std::exception& failure) {
            return ErrorAnswer(std::string("failed: ") + failure.what());
        }
    });
    if (!taken) {
        ReplyJson(req, 503, ErrorAnswer("the console is busy: too many actions wait; try again"));
    }
    return taken;
}

void CConsole::Impl::OnWake(evutil_socket_t fd, short, void* arg)
{
    auto* impl = static_cast<Impl*>(arg);
    eventfd_t ignored = 0;
    // The counter is reset before the inbox is drained. An event queued after this read writes the
    // fd again and causes another OnWake, so none is left waiting.
    eventfd_read(fd, &ignored);
    std::vector<std::pair<Json::Value, long long>> events;
    {
        std::lock_guard<std::mutex> lock(impl->inboxMutex);
        // The inbox is moved out under the lock and processed without it, so library threads are
        // not held up while the watch works.
        events.assign(std::make_move_iterator(impl->inbox.begin()), std::make_move_iterator(impl->inbox.end()));
        impl->inbox.clear();
    }
    std::vector<Json::Value> messages;
    impl->watch.AddEvents(events, &messages);
    impl->Publish(messages);
    // Finished actions are replied to here, on the loop thread that owns the libevent requests.
    for (CConsoleActions::Done& done : impl->actions->TakeDone()) {
        ReplyJson(done.req, 200, done.answer);
    }
}

void CConsole::Impl::OnPoll(evutil_socket_t, short, void* arg)
{
    auto* impl = static_cast<Impl*>(arg);
    std::vector<Json::Value> messages;
    impl->watch.Poll(NowMs(), &messages);
    impl->Publish(messages);
}

void CConsole::Impl::OnHeartbeat(evutil_socket_t, short, void* arg)
{
    static_cast<Impl*>(arg)->streams->Heartbeat();
}

void CConsole::Impl::OnSweep(evutil_socket_t, short, void* arg)
{
    static_cast<Impl*>(arg)->streams->Sweep();
}

void CConsole::Impl::OnStop(evutil_socket_t, short, void* arg)
{
    // Ends the dispatch in Run; Stop then joins the thread.
    event_base_loopbreak(static_cast<Impl*>(arg)->base.get());
}

CConsole::CConsole(HostRuntime& host, const ConsoleAddress& address) : m_pImpl(new Impl(host, address)) {}

CConsole::~CConsole()
{
    Stop();
}

bool CConsole::Start(std::string* error)
{
    // A failed Open may leave some parts created. Close checks each part and frees only what
    // exists.
    if (!m_pImpl->Open(error)) {
        m_pImpl->Close();
        return false;
    }
    // The loop thread starts only after a successful Open. From here on, base, http and the events
    // belong to it.
    m_pImpl->thread = std::thread(&Impl::Run, m_pImpl.get());
    return true;
}

std::string CConsole::Url() const
{
    // guard is set only by a successful Open, so this is meaningful only after Start returned
    // true.
    return "http://" + ConsoleHostPort(m_pImpl->address) + "/?token=" + m_pImpl->guard->Token();
}

void CConsole::OnLibraryEvent(const Json::Value& event)
{
    std::lock_guard<std::mutex> lock(m_pImpl->inboxMutex);
    // Before Start and after Stop the event is dropped.
    if (!m_pImpl->inboxOpen) {
        return;
    }
    m_pImpl->inbox.emplace_back(event, NowMs());
    // When the inbox is full the oldest events go first, so the loop sees the newest 1000.
    while (m_pImpl->inbox.size() > kMaxInbox) {
        m_pImpl->inbox.pop_front();
    }
    eventfd_write(m_pImpl->wakeFd, 1);
}

void CConsole::Stop()
{
    // If the loop was never started or has already been stopped, the thread is not joinable. Stop,
    // and so the destructor, then does nothing.
    if (!m_pImpl->thread.joinable()) {
        return;
    }
    // The loop first; then the worker, which may be inside a launch (its
    // answer has nowhere to go any more).
    eventfd_write(m_pImpl->stopFd, 1);
    m_pImpl->thread.join();
    // Close runs after the join, so no loop callback can run at the same time as it.
    m_pImpl->Close();
}
