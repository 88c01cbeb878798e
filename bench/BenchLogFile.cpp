#include "BenchLogFile.h"

#include <VirtualTV.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>

BenchLogFile::BenchLogFile()
{
    char path[] = "/tmp/velt-bench-log-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        m_error = "cannot create a log file";
        return;
    }
    close(fd);
    m_path = path;
    veltemu::SetLogFile(m_path, &m_error);
}

BenchLogFile::~BenchLogFile()
{
    veltemu::Shutdown();
    if (!m_path.empty()) {
        std::remove(m_path.c_str());
    }
}

void SettleFileWrites() { sync(); }

void MedianOfThree(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(3)->ReportAggregatesOnly(true);
}

int RunBenchmarksWithLogFile(int argc, char** argv)
{
    BenchLogFile log;
    if (!log.Ok()) {
        std::fprintf(stderr, "%s\n", log.Error().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

bool BenchLoadTv(Json::Value profile, std::string* error)
{
    profile["paths"]["root"] = "/tmp/velt-bench-root";
    return veltemu::LoadProfile(profile, error);
}

int RunBenchmarksOnTv(int argc, char** argv, const Json::Value& profile)
{
    BenchLogFile log;
    std::string error = log.Error();
    if (!log.Ok() || !BenchLoadTv(profile, &error)) {
        std::fprintf(stderr, "virtual TV: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
