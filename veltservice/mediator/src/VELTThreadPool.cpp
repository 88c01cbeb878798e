/*
 * Runs queued tasks on worker threads. StartThreadPool starts main workers, which wait on
 * m_TaskSignal, take tasks in FIFO order and run them outside both locks. A main worker that
 * finishes a task while the queue is long adds a sub worker, up to m_nMaxThreads list entries.
 * m_PoolMutex guards the thread list and the pool flags and m_TaskMutex guards the queue; where
 * both are held, the pool lock is taken first. A sub worker leaves once the queue is empty and
 * raises m_bCleanPool, after which a main worker trims the list; ShutDown stops and detaches the
 * workers and the destructor waits until m_nLiveWorkers reaches 0.
 */
#include "VELTThreadPool.h"

#include <unistd.h>

#include "VELTLog.h"

namespace {

const size_t kSubPoolThreshold = 5;  // queued tasks that call for a sub worker
const size_t kKeptThreads = 5;       // list entries the clean-up keeps
// Pause of 10 ms, in microseconds, before each main worker is started.
const useconds_t kMainStartPause = 10000;

}  // namespace

CVELTThreadPool::CVELTThreadPool() = default;

CVELTThreadPool::~CVELTThreadPool()
{
    // ShutDown takes the pool lock itself, so the lock is released around that call.
    std::unique_lock<std::mutex> lock(m_PoolMutex);
    if (!m_bShutDownDone) {
        lock.unlock();
        ShutDown();
        lock.lock();
    }
    for (std::thread& thread : m_vThreadPool) {  // any started after the shutdown
        if (thread.joinable()) {
            thread.detach();
        }
    }
    // Workers are detached but may still be running: nothing is released
    // before the last one has left.
    m_AllLeft.wait(lock, [this] { return m_nLiveWorkers == 0; });
}

// Example: StartThreadPool(3, 8) starts three main workers 10 ms apart and leaves room for five
// more list entries for sub workers.
void CVELTThreadPool::StartThreadPool(int nDefault, int nMax)
{
    std::lock_guard<std::mutex> lock(m_PoolMutex);
    VELT_LOGI("CVELTThreadPool::StartThreadPool // Default : %d, MAX : %d", nDefault, nMax);
    m_nMaxThreads = nMax;
    m_NoteRoomForSub();
    for (int i = 0; i < nDefault; ++i) {
        usleep(kMainStartPause);
        m_StartWorker(&CVELTThreadPool::m_InvokeMain);
    }
    VELT_LOGI("Check // m_vThreadPool.size() : %d", static_cast<int>(m_vThreadPool.size()));
}

void CVELTThreadPool::m_NoteRoomForSub()
{
    // Relaxed atomic copy of whether the list is below the maximum, used by the unlocked first
    // test in m_SubPoolManager. It is refreshed under the pool lock whenever the list or the
    // maximum changes.
    m_bRoomForSub.store(m_nMaxThreads > static_cast<int>(m_vThreadPool.size()), std::memory_order_relaxed);
}

// Called with the pool lock held.
void CVELTThreadPool::m_StartWorker(void (CVELTThreadPool::*body)())
{
    // Counted before the thread exists, so the destructor also waits for a worker that has not yet
    // started.
    ++m_nLiveWorkers;
    m_vThreadPool.emplace_back([this, body] {
        (this->*body)();
        m_WorkerLeft();
    });
    m_NoteRoomForSub();
}

void CVELTThreadPool::m_WorkerLeft()
{
    std::lock_guard<std::mutex> lock(m_PoolMutex);
    --m_nLiveWorkers;
    m_AllLeft.notify_all();  // the last touch of the pool by this worker
}

void CVELTThreadPool::Enqueue(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_TaskMutex);
        m_qTasks.push_back(std::move(task));
        // m_nQueued mirrors the queue size for readers that take no lock.
        m_nQueued.store(m_qTasks.size(), std::memory_order_relaxed);
        VELT_LOGI("CVELTThreadPool::Enqueue // m_qTasks size : %d", static_cast<int>(m_qTasks.size()));
    }
    // After the lock: the woken worker does not wait for it at once.
    m_TaskSignal.notify_one();
}

bool CVELTThreadPool::m_PopLocked(std::function<void()>& out)
{
    // The caller holds m_TaskMutex; tasks come out in the order they were queued.
    if (m_qTasks.empty()) {
        return false;
    }
    out = std::move(m_qTasks.front());
    m_qTasks.pop_front();
    m_nQueued.store(m_qTasks.size(), std::memory_order_relaxed);
    VELT_LOGI("CVELTThreadPool::m_getTask // POP // Remain m_qTasks size : %d", static_cast<int>(m_qTasks.size()));
    return true;
}

bool CVELTThreadPool::m_getTask(std::function<void()>& out)
{
    std::lock_guard<std::mutex> lock(m_TaskMutex);
    return m_PopLocked(out);
}

size_t CVELTThreadPool::QueuedTasks()
{
    std::lock_guard<std::mutex> lock(m_TaskMutex);
    return m_qTasks.size();
}

size_t CVELTThreadPool::ThreadCount()
{
    std::lock_guard<std::mutex> lock(m_PoolMutex);
    return m_vThreadPool.size();
}

void CVELTThreadPool::m_InvokeMain()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> pool(m_PoolMutex);
            VELT_LOGI("CVELTThreadPool::m_InvokeMain // m_bCleanPool : %d", m_bCleanPool ? 1 : 0);
            // Trimming waits for an empty queue, so threads are not dropped while work is waiting.
            // The task lock is held only for the size check.
            if (m_bCleanPool) {
                std::unique_lock<std::mutex> tasks(m_TaskMutex);
                const size_t nQueued = m_qTasks.size();
                tasks.unlock();
                if (nQueued == 0) {
                    VELT_LOGI("CVELTThreadPool::m_PoolCleaner Before // m_qTasks size : %d", static_cast<int>(nQueued));
                    VELT_LOGI("CVELTThreadPool::m_PoolCleaner Before // m_vThreadPool.size() : %d",
                              static_cast<int>(m_vThreadPool.size()));
                    m_PoolCleaner();
                    VELT_LOGI("CVELTThreadPool::m_PoolCleaner After // m_qTasks size : %d", static_cast<int>(QueuedTasks()));
                    VELT_LOGI("CVELTThreadPool::m_PoolCleaner After // m_vThreadPool.size() : %d",
                              static_cast<int>(m_vThreadPool.size()));
                }
            }
        }
        std::function<void()> task;
        {
            // The wait and the take under one hold of the lock.
            std::unique_lock<std::mutex> tasks(m_TaskMutex);
            m_TaskSignal.wait(tasks, [this] { return !m_qTasks.empty() || m_bStop; });
            // After ShutDown the remaining tasks are still taken and run; the worker returns only
            // once the queue is empty.
            if (!m_PopLocked(task)) {
                return;  // stopping, and nothing left to run
            }
        }
        task();
        // Runs after each task, with neither lock held.
        m_SubPoolManager();
    }
}

void CVELTThreadPool::m_SubPoolManager()
{
    // The unlocked test avoids the pool lock in the common case; under the lock, m_bStop and the
    // list size are checked again. Example: 5 queued tasks, maximum 8 and 3 entries start one sub
    // worker.
    if (m_nQueued.load(std::memory_order_relaxed) < kSubPoolThreshold ||
        !m_bRoomForSub.load(std::memory_order_relaxed)) {
        return;
    }
    std::lock_guard<std::mutex> pool(m_PoolMutex);
    if (!m_bStop && m_nMaxThreads > static_cast<int>(m_vThreadPool.size())) {
        m_StartWorker(&CVELTThreadPool::m_InvokeSub);
        VELT_LOGI("CVELTThreadPool::m_InvokeMain // m_vThreadPool.size() : %d", static_cast<int>(m_vThreadPool.size()));
    }
}

void CVELTThreadPool::m_InvokeSub()
{
    for (;;) {
        // The pool lock is held across each task, so main workers block at the top of their loop
        // and no further sub worker is added until the task ends.
        std::lock_guard<std::mutex> pool(m_PoolMutex);
        std::function<void()> task;
        if (!m_getTask(task)) {
            // This sub worker's entry stays in the list until m_PoolCleaner removes it.
            m_bCleanPool = true;
            VELT_LOGI("CVELTThreadPool::m_InvokeSub BYEBYE // m_qTasks size : %d", static_cast<int>(QueuedTasks()));
            VELT_LOGI("CVELTThreadPool::m_InvokeSub BYEBYE // m_vThreadPool.size() : %d",
                      static_cast<int>(m_vThreadPool.size()));
            return;
        }
        task();  // under the pool lock, one at a time
        VELT_LOGI("CVELTThreadPool::m_InvokeSub // m_vThreadPool.size() : %d", static_cast<int>(m_vThreadPool.size()));
    }
}

// Called by a main worker holding the pool lock.
void CVELTThreadPool::m_PoolCleaner()
{
    m_bCleanPool = false;
    // Only entries beyond the fifth are dropped, from the back: 8 entries lose the last 3, and 5
    // or fewer are left as they are. Detaching drops only the handle; a thread that is still
    // running goes on and stays counted in m_nLiveWorkers.
    while (m_vThreadPool.size() > 1) {
        if (m_vThreadPool.size() == kKeptThreads) {
            VELT_LOGI("CVELTThreadPool::m_PoolCleaner // iter = m_vThreadPool.at(4)");
            break;
        }
        if (m_vThreadPool.size() < kKeptThreads) {
            break;
        }
        std::thread& last = m_vThreadPool.back();
        if (last.joinable()) {
            last.detach();
        }
        m_vThreadPool.pop_back();
    }
    m_NoteRoomForSub();
}

void CVELTThreadPool::ShutDown()
{
    std::lock_guard<std::mutex> pool(m_PoolMutex);
    VELT_LOGI("CVELTThreadPool::m_Invoke // ShutDown!!!");
    {
        std::lock_guard<std::mutex> tasks(m_TaskMutex);
        // Set under the task lock so that the workers' wait predicate sees it.
        m_bStop = true;
    }
    // Detached rather than joined; the workers still drain the queue, and the destructor waits on
    // m_nLiveWorkers instead of joining.
    for (std::thread& thread : m_vThreadPool) {
        if (thread.joinable()) {
            thread.detach();
        }
    }
    {
        // Under the task lock, so a worker between its test and its wait cannot miss it.
        std::lock_guard<std::mutex> tasks(m_TaskMutex);
        m_TaskSignal.notify_all();
    }
    m_bShutDownDone = true;
}
