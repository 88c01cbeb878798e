// A count that one thread waits on until it reaches a target, asleep: a
// thread spinning on it would take one of the two cores from the threads
// being measured.
#ifndef VELT_BENCH_COUNT_WAITER_H
#define VELT_BENCH_COUNT_WAITER_H

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>

class CountWaiter {
public:
    long Count() const { return m_count.load(); }

    // Any thread. Only the counts at or past a waiter's target take the lock.
    void Add()
    {
        if (m_count.fetch_add(1) + 1 >= m_target.load()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_reached.notify_one();
        }
    }

    // One waiter at a time. The target and the count are sequentially
    // consistent: of a waiter setting its target and an Add past it, one sees
    // the other's store, so no wake-up is lost.
    void WaitFor(long target)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_target.store(target);
        m_reached.wait(lock, [&] { return m_count.load() >= target; });
        m_target.store(LONG_MAX);
    }

private:
    std::atomic<long> m_count{0};
    std::atomic<long> m_target{LONG_MAX};
    std::mutex m_mutex;
    std::condition_variable m_reached;
};

#endif
