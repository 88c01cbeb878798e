/*
 * Makes count HTTP GETs to one URL through libcurl's multi interface on a libevent loop, with at
 * most inFlight open at once, and returns how many ended with status 200. libcurl names the
 * sockets and timeout to watch through OnSocket and OnTimeout. libevent then calls OnSocketEvent
 * or OnTimer, which pass the event to curl_multi_socket_action and Drain finished transfers. Each
 * finished transfer starts the next one while some remain. The loop breaks once none run and none
 * are left. One Client on RunMinimalCurlClient's stack is the shared state, passed as the user
 * pointer to every callback.
 */
#include "MinimalCurlClient.h"

#include <curl/curl.h>
#include <event2/event.h>

#include <map>

namespace {

// toStart counts transfers not yet added; running is curl's count of active ones.
struct Client {
    event_base* base = nullptr;
    event* timer = nullptr;
    CURLM* multi = nullptr;
    std::string url;
    long toStart = 0;
    long ok = 0;
    int running = 0;
    CurlClientHooks hooks;
};

// Returning the full size tells libcurl the body was taken; a smaller value would abort the
// transfer.
size_t Discard(void*, size_t size, size_t nmemb, void*)
{
    return size * nmemb;
}

void StartOne(Client& client)
{
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, client.url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_multi_add_handle(client.multi, easy);
    // Counting down at start lets the end test see transfers still to begin.
    --client.toStart;
    if (client.hooks.onStart != nullptr) {
        client.hooks.onStart(client.hooks.context);
    }
}

void Drain(Client& client)
{
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(client.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        long status = 0;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        // A curl error or any status other than 200 still counts as done, but not as ok.
        client.ok += (msg->data.result == CURLE_OK && status == 200) ? 1 : 0;
        if (client.hooks.onDone != nullptr) {
            client.hooks.onDone(client.hooks.context);
        }
        CURL* easy = msg->easy_handle;
        curl_multi_remove_handle(client.multi, easy);
        curl_easy_cleanup(easy);
        // Refilling here keeps the number in flight steady until count is spent.
        if (client.toStart > 0) {
            StartOne(client);
        }
    }
}

void OnSocketEvent(evutil_socket_t fd, short what, void* arg)
{
    Client& client = *static_cast<Client*>(arg);
    const int action = ((what & EV_READ) ? CURL_CSELECT_IN : 0) | ((what & EV_WRITE) ? CURL_CSELECT_OUT : 0);
    curl_multi_socket_action(client.multi, fd, action, &client.running);
    Drain(client);
    if (client.running == 0 && client.toStart == 0) {
        event_base_loopbreak(client.base);
    }
}

void OnTimer(evutil_socket_t, short, void* arg)
{
    Client& client = *static_cast<Client*>(arg);
    curl_multi_socket_action(client.multi, CURL_SOCKET_TIMEOUT, 0, &client.running);
    Drain(client);
    if (client.running == 0 && client.toStart == 0) {
        event_base_loopbreak(client.base);
    }
}

int OnSocket(CURL*, curl_socket_t s, int what, void* userp, void* socketp)
{
    Client& client = *static_cast<Client*>(userp);
    event* ev = static_cast<event*>(socketp);
    // The pointer is cleared so a reused socket gets a fresh event.
    if (what == CURL_POLL_REMOVE) {
        if (ev != nullptr) {
            event_free(ev);
        }
        curl_multi_assign(client.multi, s, nullptr);
        return 0;
    }
    // EV_PERSIST keeps the event armed across callbacks; libcurl changes it only through this
    // function.
    const short kind = EV_PERSIST | ((what & CURL_POLL_IN) ? EV_READ : 0) | ((what & CURL_POLL_OUT) ? EV_WRITE : 0);
    if (ev == nullptr) {
        ev = event_new(client.base, s, kind, OnSocketEvent, &client);
        curl_multi_assign(client.multi, s, ev);
    } else {
        // A pending event is deleted before event_assign reuses it.
        event_del(ev);
        event_assign(ev, client.base, s, kind, OnSocketEvent, &client);
    }
    event_add(ev, nullptr);
    return 0;
}

int OnTimeout(CURLM*, long timeoutMs, void* userp)
{
    Client& client = *static_cast<Client*>(userp);
    // A negative timeout means no timer is wanted.
    if (timeoutMs < 0) {
        evtimer_del(client.timer);
    } else {
        // For example, 1500 ms becomes {1, 500000}.
        timeval tv = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        evtimer_add(client.timer, &tv);
    }
    return 0;
}

}  // namespace

long RunMinimalCurlClient(const std::string& url, long count, int inFlight, const CurlClientHooks& hooks)
{
    Client client;
    client.url = url;
    client.hooks = hooks;
    client.toStart = count;
    client.base = event_base_new();
    client.timer = evtimer_new(client.base, OnTimer, &client);
    client.multi = curl_multi_init();
    curl_multi_setopt(client.multi, CURLMOPT_SOCKETFUNCTION, OnSocket);
    curl_multi_setopt(client.multi, CURLMOPT_SOCKETDATA, &client);
    curl_multi_setopt(client.multi, CURLMOPT_TIMERFUNCTION, OnTimeout);
    curl_multi_setopt(client.multi, CURLMOPT_TIMERDATA, &client);
    for (int i = 0; i < inFlight && client.toStart > 0; ++i) {
        StartOne(client);
    }
    // Runs until a callback breaks the loop; with count 0 no event is pending and it returns at
    // once.
    event_base_dispatch(client.base);
    curl_multi_cleanup(client.multi);
    event_free(client.timer);
    event_base_free(client.base);
    return client.ok;
}
