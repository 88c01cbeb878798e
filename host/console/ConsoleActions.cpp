/*
 * Queues jobs from the console's loop thread and runs them one at a time, in order, on a worker
 * thread. Answers go into a second list that the loop thread empties with TakeDone after each wake
 * call. One mutex guards both lists and the stopping flag, and jobs run outside it, so Submit and
 * TakeDone never wait for a slow job. Stop sets the flag, joins the worker and hands back every
 * request still held.
 */
#include "ConsoleActions.h"

#include <pthread.h>

CConsoleActions::CConsoleActions(std::function<void()> wake) : m_wake(std::move(wake))
{
    m_thread = std::thread(&CConsoleActions::m_Run, this);
}

CConsoleActions::~CConsoleActions()
{
    Stop();
}

bool CConsoleActions::Submit(evhttp_request* req, Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The cap counts only jobs not yet started; answers still sitting in m_stDone do not count
        // toward the 16.
        if (m_bStopping || m_stWaiting.size() >= kMaxWaiting) {
            return false;
        }
        m_stWaiting.push_back(Waiting{req, std::move(job)});
    }
    m_cond.notify_one();
    return true;
}

std::vector<CConsoleActions::Done> CConsoleActions::TakeDone()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Done> done;
    done.swap(m_stDone);
    return done;
}

std::vector<evhttp_request*> CConsoleActions::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_cond.notify_one();
    // The joinable check lets Stop run twice, as when the destructor follows an explicit Stop; the
    // second call finds both lists empty and returns nothing.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<evhttp_request*> left;
    for (const Waiting& waiting : m_stWaiting) {
        left.push_back(waiting.req);
    }
    for (const Done& done : m_stDone) {
        left.push_back(done.req);
    }
    m_stWaiting.clear();
    m_stDone.clear();
    return left;
}

void CConsoleActions::m_Run()
{
    pthread_setname_np(pthread_self(), "velt-console-do");
    for (;;) {
        Waiting waiting;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Stopping wins over a non-empty queue, so jobs still waiting never run and are
            // returned by Stop instead.
            m_cond.wait(lock, [this] { return m_bStopping || !m_stWaiting.empty(); });
            if (m_bStopping) {
                return;
            }
            waiting = std::move(m_stWaiting.front());
            m_stWaiting.pop_front();
        }
        // Runs without the lock, so the loop thread can go on submitting and collecting meanwhile.
        Json::Value answer = waiting.job();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stDone.push_back(Done{waiting.req, std::move(answer)});
        }
        // Called outside the lock and after the answer is stored, so a TakeDone prompted by the
        // wake already finds it.
        m_wake();
    }
}
