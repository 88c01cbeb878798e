/*
 * Runs posted tasks one at a time on a thread that starts on the first Post. Run takes each task
 * under m_mutex and calls it with the lock released, while WaitIdle waits on m_idleCond until the
 * queue is empty and m_bBusy is clear. Stop sets m_bStopped, clears the queue and wakes both
 * condition variables, then joins the thread. The constructor passes EmuRegisterWorker a callback
 * that calls Stop on this worker.
 */
#include "EmuWorker.h"

#include "EmuLifecycle.h"

#include <chrono>
#include <pthread.h>

namespace veltemu {

EmuWorker::EmuWorker(std::string name) : m_strName(std::move(name))
{
    EmuRegisterWorker([](void* worker) { static_cast<EmuWorker*>(worker)->Stop(); }, this);
}

bool EmuWorker::Post(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopped) {
        return false;
    }
    if (!m_bStarted) {
        EmuThreadStarting();
        m_thread = std::thread(&EmuWorker::Run, this);
        m_threadId = m_thread.get_id();
        m_bStarted = true;
    }
    m_tasks.push_back(std::move(task));
    m_cond.notify_one();
    return true;
}

bool EmuWorker::WaitIdle(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A task waiting for its own worker would never see m_bBusy clear, so this returns false at
    // once.
    if (m_bStarted && std::this_thread::get_id() == m_threadId) {
        return false;
    }
    return m_idleCond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [this] { return m_bStopped || (m_tasks.empty() && !m_bBusy); });
}

void EmuWorker::Stop()
{
    std::lock_guard<std::mutex> stopLock(m_stopMutex);
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopped) {
            return;
        }
        m_bStopped = true;
        m_tasks.clear();
        // The thread is moved out and joined after m_mutex is released, because Run must take
        // m_mutex to see m_bStopped and return.
        thread = std::move(m_thread);
        m_cond.notify_all();
        m_idleCond.notify_all();
    }
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();  // a task stopped its own worker; the thread ends after it
        } else {
            thread.join();
        }
    }
}

bool EmuWorker::OnWorkerThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStarted && std::this_thread::get_id() == m_threadId;
}

void EmuWorker::Run()
{
    // Linux thread names hold at most 15 characters plus the terminator.
    pthread_setname_np(pthread_self(), m_strName.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cond.wait(lock, [this] { return m_bStopped || !m_tasks.empty(); });
        if (m_bStopped) {
            return;
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_bBusy = true;
        // Releasing the lock while the task runs lets the task and other threads Post without
        // deadlock.
        lock.unlock();
        task();
        task = nullptr;  // captured state is released outside the lock too
        lock.lock();
        m_bBusy = false;
        // Idle waiters are woken only when nothing is queued.
        if (m_tasks.empty()) {
            m_idleCond.notify_all();
        }
    }
}

}  // namespace veltemu
