/*
 * Runs posted step lists on a single worker thread and cancels them with a generation counter.
 * Post captures the current generation, and each step first waits its delay on the condition
 * variable. Cancel and Stop bump the generation and wake every waiter, so every step of an earlier
 * post that has not started gives up.
 */
#include "EmuAnswers.h"

#include <chrono>

namespace veltemu {

EmuAnswers::EmuAnswers(const char* threadName) : m_worker(threadName) {}

bool EmuAnswers::Post(int delay_ms, std::vector<std::function<void()>> steps)
{
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopped) {
            return false;
        }
        generation = m_generation;
    }
    return m_worker.Post([this, generation, delay_ms, steps = std::move(steps)] {
        for (const std::function<void()>& step : steps) {
            // A cancelled wait ends the whole list, so no later step of this post runs either.
            if (!Wait(generation, delay_ms)) {
                return;
            }
            step();
        }
    });
}

bool EmuAnswers::Wait(uint64_t generation, int delay_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto cancelled = [&] { return m_bStopped || m_generation != generation; };
    // The predicate ends the wait early on cancellation and covers spurious wake-ups; a zero delay
    // still checks for cancellation before the step runs.
    m_cond.wait_for(lock, std::chrono::milliseconds(delay_ms), cancelled);
    return !cancelled();
}

void EmuAnswers::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
    m_cond.notify_all();
}

void EmuAnswers::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopped = true;
    ++m_generation;
    m_cond.notify_all();
}

}  // namespace veltemu
