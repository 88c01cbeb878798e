// The virtual TV's log sink against spdlog's synchronous file sink, both
// writing the library's lines to a file: one thread, and two threads at once.
// Each side formats its own line (the device-log head and the source prefix);
// every round of lines ends with a flush, so the figure is lines per second
// until every line is in the file.
#include <benchmark/benchmark.h>

#include <VELTLog.h>
#include <VirtualTV.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <memory>
#include <string>

#include "BenchLogFile.h"

namespace {

const char kUrl[] = "http://127.0.0.1:8080/api/v1/apps";
const int kLinesPerRound = 10000;

void BM_VeltLog_Literal(benchmark::State& state)
{
    SettleFileWrites();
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

BENCHMARK(BM_VeltLog_Literal)->UseRealTime()->Apply(MedianOfThree);
BENCHMARK(BM_Spdlog_Literal)->UseRealTime()->Apply(MedianOfThree);
BENCHMARK(BM_VeltLog_Formatted)->UseRealTime()->Apply(MedianOfThree);
BENCHMARK(BM_Spdlog_Formatted)->UseRealTime()->Apply(MedianOfThree);
BENCHMARK(BM_VeltLog_Literal)->Threads(2)->UseRealTime()->Apply(MedianOfThree);
BENCHMARK(BM_Spdlog_Literal)->Threads(2)->UseRealTime()->Apply(MedianOfThree);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithLogFile(argc, argv);
}
