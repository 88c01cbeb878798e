/*
 * Checks CVELTThreadPool: StartThreadPool takes a main-worker count and a maximum, Enqueue queues
 * a task, and ThreadCount and QueuedTasks report the pool's state. The tests show that with no
 * workers, tasks wait and are destroyed unrun with the pool. One worker runs tasks in arrival
 * order, and extra sub workers appear only as tasks finish, up to the maximum. ShutDown still runs
 * what is queued, and destruction waits for the workers. Gate holds tasks inside their run until
 * the test opens it, so queue length and thread count can be read at a known moment.
 */
#include <gtest/gtest.h>

#include <VELTThreadPool.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "TvTestSupport.h"

namespace {

// A gate tasks wait at until the test opens it.
class Gate {
public:
    // The flag is set under the mutex before notifying, so a thread about to wait either sees it
    // set or is woken.
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_cond.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers spurious wakeups and makes Pass return at once once the gate is
        // open.
        m_cond.wait(lock, [this] { return m_bOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bOpen = false;
};

TEST(ThreadPool, WithoutWorkersTasksStayQueuedAndAreReleasedWithThePool)
{
    // Each task holds a copy of counted, so use_count is 1 plus the queued tasks: 1 + 3 = 4 while
    // they wait, and 1 again once the pool has released them.
    auto counted = std::make_shared<int>(0);
    std::atomic<int> ran{0};
    {
        CVELTThreadPool pool;
        pool.StartThreadPool(0, 10);
        for (int i = 0; i < 3; ++i) {
            pool.Enqueue([counted, &ran] { ++ran; });
        }
        EXPECT_EQ(pool.QueuedTasks(), 3u);
        EXPECT_EQ(pool.ThreadCount(), 0u);
        EXPECT_EQ(counted.use_count(), 4);
    }
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(counted.use_count(), 1);  // the queued tasks were released
}

TEST(ThreadPool, TasksRunInArrivalOrderOnOneWorker)
{
    std::mutex mutex;
    std::vector<int> order;
    CVELTThreadPool pool;
    pool.StartThreadPool(1, 1);
    for (int i = 0; i < 50; ++i) {
        // i is captured by value so each task records its own index; the mutex guards order
        // against the test's polling.
        pool.Enqueue([&, i] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
        });
    }
    ASSERT_TRUE(velttest::WaitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return order.size() == 50;
    }));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST(ThreadPool, SubWorkersGrowWhileTheQueueIsLongAndAreTrimmedAfterwards)
{
    CVELTThreadPool pool;
    // Three main workers and at most eight threads; all 40 tasks block at the gate, so the three
    // main workers are stuck in their first task.
    pool.StartThreadPool(3, 8);
    Gate gate;
    std::atomic<int> ran{0};
    for (int i = 0; i < 40; ++i) {
        pool.Enqueue([&] {
            gate.Pass();
            ++ran;
        });
    }
    EXPECT_EQ(pool.ThreadCount(), 3u);  // nothing grows while no task has finished
    gate.Open();
    ASSERT_TRUE(velttest::WaitFor([&] { return ran == 40; }));
    // Growth happened one sub worker per finished main-worker task, never past the maximum.
    EXPECT_GT(pool.ThreadCount(), 3u);
    EXPECT_LE(pool.ThreadCount(), 8u);
    // Once idle, one more task gives a main worker an idle pass that trims the list to five.
    ASSERT_TRUE(velttest::WaitFor([&] {
        pool.Enqueue([] {});
        return pool.ThreadCount() <= 5u;
    }));
}

TEST(ThreadPool, NoSubWorkersWhenTheMaximumIsReachedByMainWorkers)
{
    CVELTThreadPool pool;
    // A maximum equal to the main count leaves no room for sub workers, however long the queue
    // grows.
    pool.StartThreadPool(2, 2);
    Gate gate;
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) {
        pool.Enqueue([&] {
            gate.Pass();
            ++ran;
        });
    }
    gate.Open();
    ASSERT_TRUE(velttest::WaitFor([&] { return ran == 20; }));
    EXPECT_EQ(pool.ThreadCount(), 2u);
}

TEST(ThreadPool, ShutDownRunsWhatIsQueuedAndDestructionWaitsForRunningWorkers)
{
    std::atomic<int> ran{0};
    Gate gate;
    {
        CVELTThreadPool pool;
        pool.StartThreadPool(2, 4);
        for (int i = 0; i < 10; ++i) {
            pool.Enqueue([&] {
                gate.Pass();
                ++ran;
            });
        }
        // ShutDown is called while all tasks are still held at the gate, and all ten still run
        // after it opens.
        pool.ShutDown();
        gate.Open();
        // The destructor returns only after every worker has left the pool.
    }
    EXPECT_EQ(ran.load(), 10);
}

TEST(ThreadPool, ManyProducersNoTaskLost)
{
    std::atomic<int> ran{0};
    {
        CVELTThreadPool pool;
        pool.StartThreadPool(2, 6);
        std::vector<std::thread> producers;
        // Four producers each enqueue 500 tasks, 2000 in total, concurrently with the two workers
        // running them.
        for (int p = 0; p < 4; ++p) {
            producers.emplace_back([&] {
                for (int i = 0; i < 500; ++i) {
                    pool.Enqueue([&] { ++ran; });
                }
            });
        }
        for (std::thread& t : producers) {
            t.join();
        }
        // Waiting here keeps the pool alive until every task has run, before the destructor runs.
        ASSERT_TRUE(velttest::WaitFor([&] { return ran == 2000; }));
    }
    EXPECT_EQ(ran.load(), 2000);
}

}  // namespace
