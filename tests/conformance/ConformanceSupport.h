// What the conformance tests share: bounded waits on conditions and a record
// of callbacks (the thread each came on, whether it ran inside the call that
// caused it). The bounds are generous: a platform may be slow, never wrong.
#ifndef VELT_CONFORMANCE_SUPPORT_H
#define VELT_CONFORMANCE_SUPPORT_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veltconformance {

const int kCallbackBoundMs = 20000;

// One callback as it arrived.
struct Arrival {
    std::thread::id thread;
    // It ran inside the call that caused it: on the calling thread before the
    // call returned. (On another thread it may come before the call returns.)
    bool bInsideCall = false;
    int nType = 0;             // what the callback reported (event type, state, signal...)
    int nValue = 0;            // a value it reported (progress, result...)
    std::string strText;       // a text it reported (key, app id...)
};

// Callbacks record themselves here; tests wait for them. Any thread.
class CallbackRecord {
public:
    // Brackets the call that makes the platform call back, on the calling thread.
    void CallStarts() { m_caller.store(std::this_thread::get_id()); }
    void CallReturned() { m_caller.store(std::thread::id()); }

    void Add(int type, int value, const std::string& text)
    {
        const std::thread::id self = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_arrivals.push_back({self, m_caller.load() == self, type, value, text});
        }
        m_cond.notify_all();
    }

    // Waits until at least count arrivals.
    bool WaitFor(std::size_t count, int timeoutMs = kCallbackBoundMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_arrivals.size() >= count; });
    }
    // Waits until done holds for the arrivals so far.
    bool WaitUntil(const std::function<bool(const std::vector<Arrival>&)>& done, int timeoutMs = kCallbackBoundMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(m_arrivals); });
    }

    std::vector<Arrival> Arrivals() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Arrival> m_arrivals;
    std::atomic<std::thread::id> m_caller{std::thread::id()};  // while a call is under way
};

}  // namespace veltconformance

#endif
