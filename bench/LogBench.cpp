// The virtual TV's log sink against spdlog, both writing the library's lines
// to a file: spdlog's synchronous file sink, and its asynchronous logger (a
// queue and a logging thread, as the virtual TV's log has); one thread, and
// two threads at once. Each side formats its own line (the device-log head
// and the source prefix); every round of lines ends when every line is in the
// file. For the asynchronous pair, also the CPU per line of the logging thread.
#include <benchmark/benchmark.h>

#include <VELTLog.h>
#include <VirtualTV.h>

#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "BenchLogFile.h"
#include "CountingFileSink.h"

namespace {

const char kUrl[] = "http://127.0.0.1:8080/api/v1/apps";
const int kLinesPerRound = 10000;

// CPU per line of a logging thread over a benchmark's rounds.
class WriterCpu {
public:
    WriterCpu(benchmark::State& state, const char* thread) : m_state(state), m_thread(thread)
    {
        m_dBefore = BenchThreadCpuSeconds(m_thread);
    }
    ~WriterCpu()
    {
        const double lines = static_cast<double>(m_state.iterations() * kLinesPerRound * m_state.threads());
        m_state.counters["writer_cpu_ns_per_line"] = (BenchThreadCpuSeconds(m_thread) - m_dBefore) * 1e9 / lines;
    }

private:
    benchmark::State& m_state;
    const char* m_thread;
    double m_dBefore = 0;
};

void BM_VeltLog_Literal(benchmark::State& state)
{
    SettleFileWrites();
    WriterCpu cpu(state, "velt-tv-log");
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerRound; ++i) {
            VELT_LOGI("m_SocketCallback IN");
        }
        veltemu::FlushLog();
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRound);
}

void BM_VeltLog_Formatted(benchmark::State& state)
{
    SettleFileWrites();
    WriterCpu cpu(state, "velt-tv-log");
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerRound; ++i) {
            VELT_LOGI("request url = %s, status = %d", kUrl, 200);
        }
        veltemu::FlushLog();
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRound);
}

// spdlog's synchronous, thread-safe file sink with the same line form:
// "MM-DD HH:MM:SS.mmm I/TAG(PID:TID): file: function(line) > message".
spdlog::logger& Spdlog()
{
    static std::shared_ptr<spdlog::logger> logger = [] {
        char path[] = "/tmp/velt-bench-spdlog-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
        }
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        std::remove(path);  // the open file stays writable
        auto made = std::make_shared<spdlog::logger>("bench", sink);
        made->set_pattern("%m-%d %H:%M:%S.%e I/rerivudo(%P:%t): %v");
        made->set_level(spdlog::level::info);
        made->flush_on(spdlog::level::off);
        return made;
    }();
    return *logger;
}

void BM_Spdlog_Literal(benchmark::State& state)
{
    SettleFileWrites();
    spdlog::logger& logger = Spdlog();
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerRound; ++i) {
            logger.info("{}: {}({}) > m_SocketCallback IN", "RestEngineBench.cpp", __func__, __LINE__);
        }
        logger.flush();
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRound);
}

void BM_Spdlog_Formatted(benchmark::State& state)
{
    SettleFileWrites();
    spdlog::logger& logger = Spdlog();
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerRound; ++i) {
            logger.info("{}: {}({}) > request url = {}, status = {}", "RestEngineBench.cpp", __func__, __LINE__,
                        kUrl, 200);
        }
        logger.flush();
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRound);
}

struct AsyncSpdlog {
    std::shared_ptr<CountingFileSink> sink;
    std::shared_ptr<spdlog::logger> logger;
};

AsyncSpdlog& AsyncLogger()
{
    static AsyncSpdlog* async = [] {
        char path[] = "/tmp/velt-bench-spdlog-async-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
        }
        spdlog::init_thread_pool(8192, 1, [] { pthread_setname_np(pthread_self(), "spdlog-async"); });
        auto* made = new AsyncSpdlog;
        made->sink = std::make_shared<CountingFileSink>(path);
        std::remove(path);
        made->logger = std::make_shared<spdlog::async_logger>("bench-async", made->sink, spdlog::thread_pool(),
                                                              spdlog::async_overflow_policy::block);
        made->logger->set_pattern("%m-%d %H:%M:%S.%e I/rerivudo(%P:%t): %v");
        made->logger->set_level(spdlog::level::info);
        made->logger->flush_on(spdlog::level::off);
        return made;
    }();
    return *async;
}

// Rounds of lines through the asynchronous logger, each until its lines are in
// the file; logLine writes one line.
template <class LogLine>
void RunAsyncSpdlog(benchmark::State& state, LogLine logLine)
{
    SettleFileWrites();
    AsyncSpdlog& async = AsyncLogger();
    WriterCpu cpu(state, "spdlog-async");
    long target = async.sink->Written();
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerRound; ++i) {
            logLine(*async.logger);
        }
        target += kLinesPerRound;
        async.sink->WaitFor(target);
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRound);
}

void BM_SpdlogAsync_Literal(benchmark::State& state)
{
    RunAsyncSpdlog(state, [](spdlog::logger& logger) {
        logger.info("{}: {}({}) > m_SocketCallback IN", "RestEngineBench.cpp", "BM_SpdlogAsync_Literal", __LINE__);
    });
}

void BM_SpdlogAsync_Formatted(benchmark::State& state)
{
    RunAsyncSpdlog(state, [](spdlog::logger& logger) {
        logger.info("{}: {}({}) > request url = {}, status = {}", "RestEngineBench.cpp", "BM_SpdlogAsync_Formatted",
                    __LINE__, kUrl, 200);
    });
}

BENCHMARK(BM_VeltLog_Literal)->UseRealTime()->Apply(MedianOfFive);
BENCHMARK(BM_Spdlog_Literal)->UseRealTime()->Apply(MedianOfFive);
BENCHMARK(BM_VeltLog_Formatted)->UseRealTime()->Apply(MedianOfFive);
BENCHMARK(BM_Spdlog_Formatted)->UseRealTime()->Apply(MedianOfFive);
BENCHMARK(BM_SpdlogAsync_Literal)->UseRealTime()->Apply(MedianOfFive);
BENCHMARK(BM_SpdlogAsync_Formatted)->UseRealTime()->Apply(MedianOfFive);
BENCHMARK(BM_VeltLog_Literal)->Threads(2)->UseRealTime()->Apply(MedianOfFive);
BENCHMARK(BM_Spdlog_Literal)->Threads(2)->UseRealTime()->Apply(MedianOfFive);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithLogFile(argc, argv);
}
