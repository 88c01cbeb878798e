// A self-sizing pool of workers running tasks in arrival order: main workers
// started once, and a sub pool that grows while five or more tasks wait and
// dies away when the queue runs dry. Any thread may enqueue. Locks: the pool
// lock guards the thread list, the flags and the workers' turns; the task
// lock guards the queue and is never held while taking the pool lock.
// A task run by a sub worker must not call StartThreadPool or ShutDown.
#ifndef VELT_MEDIATOR_THREAD_POOL_H
#define VELT_MEDIATOR_THREAD_POOL_H

#include "VELTExport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class VELT_API CVELTThreadPool {
public:
    CVELTThreadPool();
    virtual ~CVELTThreadPool();
    CVELTThreadPool(const CVELTThreadPool&) = delete;
    CVELTThreadPool& operator=(const CVELTThreadPool&) = delete;

    void StartThreadPool(int nDefault, int nMax);
    void Enqueue(std::function<void()> task);
    void ShutDown();

    void m_InvokeMain();
    void m_InvokeSub();
    bool m_getTask(std::function<void()>& out);
    void m_SubPoolManager();
    void m_PoolCleaner();

    // For observation: threads in the list, tasks waiting.
    size_t ThreadCount();
    size_t QueuedTasks();

private:
    VELT_LOCAL void m_StartWorker(void (CVELTThreadPool::*body)());
    VELT_LOCAL void m_WorkerLeft();
    // Takes the oldest task; the task lock is held.
    VELT_LOCAL bool m_PopLocked(std::function<void()>& out);
    // Called with the pool lock held whenever the list or the bound changes.
    VELT_LOCAL void m_NoteRoomForSub();

    std::vector<std::thread> m_vThreadPool;
    std::deque<std::function<void()>> m_qTasks;
    // The queue's length, written with it under the task lock: a worker that
    // has run a task reads it without taking the lock again.
    std::atomic<size_t> m_nQueued{0};
    // Whether the list is below m_nMaxThreads, written under the pool lock: a
    // worker that has run a task does not wait for the pool lock (which a sub
    // worker holds while it runs a task) only to find the pool full.
    std::atomic<bool> m_bRoomForSub{false};
    std::mutex m_PoolMutex;
    std::mutex m_TaskMutex;
    // Waited on with the task lock: the test for an empty queue and the wait
    // happen under the lock Enqueue signals with, so no signal is missed.
    std::condition_variable m_TaskSignal;
    bool m_bStop = false;  // written under both locks, so either lock makes it safe to read
    bool m_bShutDownDone = false;
    int m_nMaxThreads = 0;
    bool m_bCleanPool = false;
    int m_nLiveWorkers = 0;  // guarded by the pool lock
    std::condition_variable m_AllLeft;
};

#endif
