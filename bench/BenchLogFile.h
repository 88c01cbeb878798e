// The virtual TV's log written to a temporary file for the life of a
// benchmark program, as in normal operation; removed at the end.
#ifndef VELT_BENCH_BENCH_LOG_FILE_H
#define VELT_BENCH_BENCH_LOG_FILE_H

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <string>

class BenchLogFile {
public:
    BenchLogFile();
    ~BenchLogFile();  // shuts the virtual TV down, then removes the file
    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_error;
};

// Writes back the dirty pages of earlier runs before a run that writes a file:
// otherwise it is throttled for what others wrote.
void SettleFileWrites();

// CPU seconds (user and system) the threads named name have used so far, of
// this process or of the process pid; 0 when there is none.
double BenchThreadCpuSeconds(const std::string& name, int pid = 0);
// CPU seconds (user and system) of all the threads of the process pid.
double BenchProcessCpuSeconds(int pid);

// Five rounds, only their median reported: the machine may be shared
// (scripts/bench interleaves the rounds of a program's rows in random order,
// so that each row meets the same moments of load). One round when
// VELT_BENCH_ONE_ROUND=1, as under callgrind.
// Use: BENCHMARK(...)->Apply(MedianOfFive);
void MedianOfFive(benchmark::internal::Benchmark* benchmark);
// The same for rows of whole rounds timed by the clock, in milliseconds.
void MillisecondRounds(benchmark::internal::Benchmark* benchmark);

// The main of a benchmark program that needs nothing but the log file.
int RunBenchmarksWithLogFile(int argc, char** argv);

// Loads profile into the virtual TV, rooted in the benchmarks' own folder.
bool BenchLoadTv(Json::Value profile, std::string* error);

// The main of a benchmark program that needs the log file and the TV of profile.
int RunBenchmarksOnTv(int argc, char** argv, const Json::Value& profile);

#endif
