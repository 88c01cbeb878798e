/*
 * Gives the benchmark programs a temporary log file for the virtual TV, CPU-time readings from
 * /proc, repetition settings and two ready-made main functions. A BenchLogFile is made before
 * benchmark::Initialize and lives until the run ends, so every log line of every benchmark goes to
 * the file. CPU time is the sum of user and system ticks in a stat file, turned into seconds.
 */
#include "BenchLogFile.h"

#include <VirtualTV.h>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

BenchLogFile::BenchLogFile()
{
    // mkstemp rewrites the six X characters in place, so the name must be a writable array and not
    // a pointer to a literal.
    char path[] = "/tmp/velt-bench-log-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        m_error = "cannot create a log file";
        return;
    }
    // Only the name is kept; SetLogFile is given the path.
    close(fd);
    m_path = path;
    // SetLogFile may fill m_error, which makes Ok() false.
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

namespace {

// User and system seconds from a /proc stat file; 0 when it cannot be read.
double StatCpuSeconds(const std::string& path)
{
    std::string stat;
    std::getline(std::ifstream(path), stat);
    unsigned long user = 0;
    unsigned long system = 0;
    const std::size_t after = stat.rfind(')');  // the name may hold spaces
    // Skipping ")" and the space after it, the format passes over the state and ten numeric
    // fields, then reads utime and stime.
    if (after == std::string::npos ||
        std::sscanf(stat.c_str() + after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                    &system) != 2) {
        return 0;
    }
    // For example, 250 ticks at 100 ticks per second gives 2.5 seconds.
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double BenchThreadCpuSeconds(const std::string& name, int pid)
{
    // A pid of zero or less means this process.
    const std::string process = pid > 0 ? "/proc/" + std::to_string(pid) : std::string("/proc/self");
    DIR* tasks = opendir((process + "/task").c_str());
    double seconds = 0;
    // If opendir failed, the loop never runs and the result is 0.
    while (dirent* entry = tasks != nullptr ? readdir(tasks) : nullptr) {
        const std::string dir = process + "/task/" + entry->d_name;
        std::string comm;
        // The match is exact, so a name longer than the kernel's 15-character thread-name limit
        // never matches.
        std::getline(std::ifstream(dir + "/comm"), comm);
        if (comm == name) {
            seconds += StatCpuSeconds(dir + "/stat");
        }
    }
    if (tasks != nullptr) {
        closedir(tasks);
    }
    return seconds;
}

double BenchProcessCpuSeconds(int pid)
{
    return StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat");
}

void MedianOfFive(benchmark::internal::Benchmark* benchmark)
{
    // Instruction counts under callgrind need one round only (scripts/bench-instructions).
    const char* rounds = std::getenv("VELT_BENCH_ONE_ROUND");
    // Any value that begins with '1' gives one round.
    benchmark->Repetitions(rounds != nullptr && *rounds == '1' ? 1 : 5)->ReportAggregatesOnly(true);
}

void MillisecondRounds(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianOfFive);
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
    // The profile is taken by value, so the caller's copy keeps its own root.
    profile["paths"]["root"] = "/tmp/velt-bench-root";
    return veltemu::LoadProfile(profile, error);
}

int RunBenchmarksOnTv(int argc, char** argv, const Json::Value& profile)
{
    BenchLogFile log;
    // The short-circuit skips BenchLoadTv when the log failed, so the message is then the log
    // file's error.
    std::string error = log.Error();
    if (!log.Ok() || !BenchLoadTv(profile, &error)) {
        std::fprintf(stderr, "virtual TV: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
