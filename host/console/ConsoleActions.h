// Runs what the console's pages ask of the library and the TV (calls,
// platform verbs) on a thread of its own, one at a time and in order, so that
// the console's loop goes on serving while a launch waits for a sign-in
// screen. The loop thread submits and collects; the worker runs the jobs and
// calls wake after each. Guards its queues with its mutex.
#ifndef VELT_HOST_CONSOLE_ACTIONS_H
#define VELT_HOST_CONSOLE_ACTIONS_H

#include <json/json.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct evhttp_request;

class CConsoleActions {
public:
    using Job = std::function<Json::Value()>;
    struct Done {
        evhttp_request* req;  // the page's request the answer goes to
        Json::Value answer;
    };
    // Jobs waiting beyond this many are refused.
    static constexpr std::size_t kMaxWaiting = 16;

    explicit CConsoleActions(std::function<void()> wake);
    ~CConsoleActions();
    CConsoleActions(const CConsoleActions&) = delete;
    CConsoleActions& operator=(const CConsoleActions&) = delete;

    // False when kMaxWaiting jobs wait already.
    bool Submit(evhttp_request* req, Job job);
    std::vector<Done> TakeDone();
    // Ends the worker after the job in hand; answers the requests of the jobs
    // that never ran and the answers never taken, for their owner to release.
    std::vector<evhttp_request*> Stop();

private:
    struct Waiting {
        evhttp_request* req;
        Job job;
    };
    void m_Run();

    std::function<void()> m_wake;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Waiting> m_stWaiting;
    std::vector<Done> m_stDone;
    bool m_bStopping = false;
    std::thread m_thread;
};

#endif
