// Throughput of CVELTThreadPool (2 main workers, at most 8) against a plain
// fixed pool of 2 workers (one mutex, one condition variable, a deque), in
// the same run: a million tiny tasks, and bursts of 64 tasks. CVELTThreadPool
// writes three log lines per task (queued, taken, run), to a file as in
// normal operation; the reference that counts writes the same three lines
// through the same log, and the plain reference without them stays for
// comparison; so does CVELTThreadPool with its sub pool held off for bursts.
#include <benchmark/benchmark.h>

#include <VELTThreadPool.h>
#include <dlog.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchLogFile.h"
#include "CountWaiter.h"

namespace {

// A line of the reference pool, in the library's form, through the platform log.
#define REFERENCE_LOG(fmt, ...)                                                                              \
    __dlog_print(LOG_ID_MAIN, DLOG_INFO, "rerivudo", "%s: %s(%d) > " fmt "\n", "ThreadPoolBench.cpp", __func__, \
                 __LINE__, __VA_ARGS__)

class ReferencePool {
public:
    ReferencePool(int nWorkers, bool bLogLines) : m_bLogLines(bLogLines)
    {
        for (int i = 0; i < nWorkers; ++i) {
            m_workers.emplace_back([this] { Run(); });
        }
    }
    ~ReferencePool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_cond.notify_all();
        for (std::thread& t : m_workers) {
            t.join();
        }
    }
    void Enqueue(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
            if (m_bLogLines) {
                REFERENCE_LOG("ReferencePool::Enqueue // m_tasks size : %d", static_cast<int>(m_tasks.size()));
            }
        }
        m_cond.notify_one();
    }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cond.wait(lock, [this] { return m_bStop || !m_tasks.empty(); });
                if (m_tasks.empty()) {
                    return;
                }
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
                if (m_bLogLines) {
                    REFERENCE_LOG("ReferencePool::Run // POP // Remain m_tasks size : %d",
                                  static_cast<int>(m_tasks.size()));
                }
            }
            if (m_bLogLines) {
                REFERENCE_LOG("ReferencePool::Run // m_workers.size() : %d", static_cast<int>(m_workers.size()));
            }
            task();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_workers;
    bool m_bStop = false;
    const bool m_bLogLines;
};

template <class Pool>
void RunTasks(Pool& pool, benchmark::State& state, long perRound, long burst)
{
    CountWaiter done;  // the benchmark's thread sleeps until a round's last task
    long target = 0;
    for (auto _ : state) {
        for (long sent = 0; sent < perRound; sent += burst) {
            for (long i = 0; i < burst; ++i) {
                pool.Enqueue([&done] { done.Add(); });
            }
            target += burst;
            done.WaitFor(target);  // a burst is answered before the next one
        }
    }
    state.SetItemsProcessed(state.iterations() * perRound);
}

const long kMillion = 1000000;

void BM_VeltPool_MillionTasks(benchmark::State& state)
{
    CVELTThreadPool pool;
    pool.StartThreadPool(2, 8);
    RunTasks(pool, state, kMillion, kMillion);
}

void BM_ReferencePool_MillionTasks(benchmark::State& state)
{
    ReferencePool pool(2, false);
    RunTasks(pool, state, kMillion, kMillion);
}

void BM_LoggingReferencePool_MillionTasks(benchmark::State& state)
{
    ReferencePool pool(2, true);
    RunTasks(pool, state, kMillion, kMillion);
}

void BM_VeltPool_Bursts64(benchmark::State& state)
{
    CVELTThreadPool pool;
    pool.StartThreadPool(2, 8);
    RunTasks(pool, state, 64 * 1000, 64);
}

// The same pool with no room for a sub worker (at most its two main workers):
// what bursts cost without the sub pool's threads started and ended.
void BM_VeltPoolWithoutSubPool_Bursts64(benchmark::State& state)
{
    CVELTThreadPool pool;
    pool.StartThreadPool(2, 2);
    RunTasks(pool, state, 64 * 1000, 64);
}

void BM_ReferencePool_Bursts64(benchmark::State& state)
{
    ReferencePool pool(2, false);
    RunTasks(pool, state, 64 * 1000, 64);
}

void BM_LoggingReferencePool_Bursts64(benchmark::State& state)
{
    ReferencePool pool(2, true);
    RunTasks(pool, state, 64 * 1000, 64);
}

// What a sub worker's life costs on its own: its thread started, run and left.
// CVELTThreadPool starts sub workers while five or more tasks wait and lets
// them end when the queue runs dry, so bursts pay for this.
void BM_ThreadStartAndExit(benchmark::State& state)
{
    for (auto _ : state) {
        std::thread([] {}).join();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_VeltPool_MillionTasks)->Iterations(1)->Apply(MillisecondRounds);
BENCHMARK(BM_ReferencePool_MillionTasks)->Iterations(1)->Apply(MillisecondRounds);
BENCHMARK(BM_LoggingReferencePool_MillionTasks)->Iterations(1)->Apply(MillisecondRounds);
BENCHMARK(BM_VeltPool_Bursts64)->Iterations(3)->Apply(MillisecondRounds);
BENCHMARK(BM_VeltPoolWithoutSubPool_Bursts64)->Iterations(3)->Apply(MillisecondRounds);
BENCHMARK(BM_ReferencePool_Bursts64)->Iterations(3)->Apply(MillisecondRounds);
BENCHMARK(BM_LoggingReferencePool_Bursts64)->Iterations(3)->Apply(MillisecondRounds);
BENCHMARK(BM_ThreadStartAndExit)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithLogFile(argc, argv);
}
