// Cost of one library log line through the virtual TV's log, written to a file.
#include <benchmark/benchmark.h>

#include <VELTLog.h>

#include <cstdio>
#include <string>

#include "BenchLogFile.h"

namespace {

void BM_LogLiteralLine(benchmark::State& state)
{
    for (auto _ : state) {
        VELT_LOGI("m_SocketCallback IN");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LogFormattedLine(benchmark::State& state)
{
    const std::string url = "http://127.0.0.1:8080/api/v1/apps";
    for (auto _ : state) {
        VELT_LOGI("request url = %s, status = %d", url.c_str(), 200);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LogLiteralLine);
BENCHMARK(BM_LogFormattedLine);
BENCHMARK(BM_LogLiteralLine)->Threads(2);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithLogFile(argc, argv);
}
