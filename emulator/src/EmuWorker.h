// One emulator thread running posted tasks in order, started on the first
// post. Used for the TV's notifications (settings changes, TV-service signals)
// and for asynchronous platform answers. Any thread may post; tasks run with no lock
// of the worker held, so they may post again. Guards its queue with its mutex.
#ifndef VELT_EMULATOR_EMU_WORKER_H
#define VELT_EMULATOR_EMU_WORKER_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace veltemu {

class EmuWorker {
public:
    explicit EmuWorker(std::string name);
    EmuWorker(const EmuWorker&) = delete;
    EmuWorker& operator=(const EmuWorker&) = delete;

    // Queues a task; false (task dropped) once the worker has stopped.
    bool Post(std::function<void()> task);
    // Waits until the queue is empty and no task runs. False on timeout, and
    // when called from a task (a task cannot wait for itself).
    bool WaitIdle(int timeout_ms);
    // Drops queued tasks, lets the running one finish, joins. Idempotent.
    void Stop();
    bool OnWorkerThread() const;

private:
    void Run();

    const std::string m_strName;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;      // work arrived or stop requested
    std::condition_variable m_idleCond;  // queue drained
    std::deque<std::function<void()>> m_tasks;
    bool m_bBusy = false;
    bool m_bStarted = false;
    bool m_bStopped = false;
    std::thread m_thread;
    std::thread::id m_threadId;
    std::mutex m_stopMutex;  // serialises Stop, so the join happens once
};

}  // namespace veltemu

#endif
