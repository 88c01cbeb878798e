// Requests per second of the applications' HTTP engine (CallRestAPI, events
// counted, every log line written to a file) against wrk and a minimal
// libcurl multi-socket client, all on the same loopback server, 64 in flight.
#include <benchmark/benchmark.h>

#include <EmuHttpServer.h>
#include <VirtualTV.h>
#include <velt-app-fwk.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <fstream>
#include <mutex>
#include <string>

#include "BenchLogFile.h"
#include "MinimalCurlClient.h"

namespace {

const int kInFlight = 64;
const int kRefill = 16;
const long kRequests = 20000;

veltemu::EmuHttpServer g_server;
std::string g_url;
std::map<std::string, double> g_rates;  // requests per second, by benchmark

std::mutex g_doneMutex;
std::condition_variable g_doneCond;
long g_done = 0;

void OnEvent(const Json::Value& event)
{
    std::lock_guard<std::mutex> lock(g_doneMutex);
    ++g_done;
    if (g_done % kRefill == 0 || g_done >= kRequests) {
        g_doneCond.notify_all();
    }
}

// CPU seconds (user and system) a thread of this process has used so far,
// found by its name; 0 when there is none.
double ThreadCpuSeconds(const std::string& name)
{
    DIR* tasks = opendir("/proc/self/task");
    double seconds = 0;
    while (dirent* entry = tasks != nullptr ? readdir(tasks) : nullptr) {
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        std::string comm;
        std::getline(std::ifstream(dir + "/comm"), comm);
        if (comm != name) {
            continue;
        }
        std::string stat;
        std::getline(std::ifstream(dir + "/stat"), stat);
        unsigned long user = 0;
        unsigned long system = 0;
        const std::size_t after = stat.rfind(')');  // the name may hold spaces
        if (after != std::string::npos &&
            std::sscanf(stat.c_str() + after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                        &system) == 2) {
            seconds += static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    if (tasks != nullptr) {
        closedir(tasks);
    }
    return seconds;
}

double CpuSeconds(int who)
{
    rusage usage;
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// New connections per request: reuse is part of what is measured.
void ReportConnections(benchmark::State& state)
{
    state.counters["connections_per_request"] =
        static_cast<double>(g_server.ConnectionCount()) / static_cast<double>(state.iterations() * kRequests);
    g_server.ClearRecords();
}

// Where the engine's log lines go while it is measured: to the log file as in
// normal operation; formatted and drained as always but written to /dev/null,
// which shows what writing the file costs; or nowhere, __dlog_print failing
// through the virtual TV's failure injection, which shows what the lines cost
// (each call still looks up the failure table).
enum class LogMode { File, Discarded, None };

const std::string* g_logPath = nullptr;

off_t FileBytes(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

bool SetLogMode(LogMode mode, std::string* error)
{
    Json::Value failures;
    failures["failures"]["__dlog_print"] = mode == LogMode::None ? Json::Value(-1) : Json::Value();
    return veltemu::SetLogFile(mode == LogMode::Discarded ? "/dev/null" : *g_logPath, error) &&
           veltemu::MergeProfile(failures, error);
}

void RunEngine(benchmark::State& state, LogMode mode)
{
    std::string error;
    if (!SetLogMode(mode, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SettleFileWrites();
    g_server.ClearRecords();
    CVELTRestMediator* rest = CVELTRestMediator::GetInstance();
    CVELTEventForwarder::SetListener(OnEvent);
    veltemu::FlushLog();
    const off_t logBefore = FileBytes(*g_logPath);
    const double cpuBefore = ThreadCpuSeconds("velt-http");
    const double writerBefore = ThreadCpuSeconds("velt-tv-log");
    const double processBefore = CpuSeconds(RUSAGE_SELF);
    long nextId = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(g_doneMutex);
            g_done = 0;
        }
        long window = 0;  // requests that may still be sent before waiting again
        for (long sent = 0; sent < kRequests; ++sent) {
            if (window == 0) {
                // Refill in batches: a wake-up per answer would measure the
                // client's own thread switches more than the engine.
                std::unique_lock<std::mutex> lock(g_doneMutex);
                g_doneCond.wait(lock, [&] { return sent - g_done <= kInFlight - kRefill; });
                window = kInFlight - (sent - g_done);
            }
            --window;
            action act;
            act.strCaller = "bench";
            act.jsonRequest["func"] = "send";
            Json::Value& params = act.jsonRequest["params"];
            params["requrl"] = g_url;
            params["smartHdParam"]["isUse"] = false;
            params["reqId"] = "b" + std::to_string(nextId++);  // ids must differ to be answered
            rest->CallRestAPI(act);
        }
        std::unique_lock<std::mutex> lock(g_doneMutex);
        g_doneCond.wait(lock, [&] { return g_done >= kRequests; });
    }
    const double cpu = ThreadCpuSeconds("velt-http") - cpuBefore;
    CVELTEventForwarder::SetListener(nullptr);
    veltemu::FlushLog();
    const double writerCpu = ThreadCpuSeconds("velt-tv-log") - writerBefore;
    const double processCpu = CpuSeconds(RUSAGE_SELF) - processBefore;
    const double requests = static_cast<double>(state.iterations() * kRequests);
    state.counters["worker_cpu_us_per_request"] = cpu * 1e6 / requests;
    state.counters["log_writer_cpu_us_per_request"] = writerCpu * 1e6 / requests;
    state.counters["process_cpu_us_per_request"] = processCpu * 1e6 / requests;
    if (mode == LogMode::File) {
        state.counters["log_bytes_per_request"] = static_cast<double>(FileBytes(*g_logPath) - logBefore) / requests;
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    ReportConnections(state);
    if (!SetLogMode(LogMode::File, &error)) {
        state.SkipWithError(error.c_str());
    }
}

void BM_RestEngine(benchmark::State& state) { RunEngine(state, LogMode::File); }
void BM_EngineLogDiscarded(benchmark::State& state) { RunEngine(state, LogMode::Discarded); }
void BM_EngineWithoutLog(benchmark::State& state) { RunEngine(state, LogMode::None); }

void BM_MinimalCurl(benchmark::State& state)
{
    g_server.ClearRecords();
    const double cpuBefore = CpuSeconds(RUSAGE_THREAD);
    for (auto _ : state) {
        if (RunMinimalCurlClient(g_url, kRequests, kInFlight) != kRequests) {
            state.SkipWithError("not every request succeeded");
        }
    }
    state.counters["thread_cpu_us_per_request"] =
        (CpuSeconds(RUSAGE_THREAD) - cpuBefore) * 1e6 / static_cast<double>(state.iterations() * kRequests);
    state.SetItemsProcessed(state.iterations() * kRequests);
    ReportConnections(state);
}

// wrk measures for a fixed time; its own figure is reported as the rate.
void BM_Wrk(benchmark::State& state)
{
    if (std::system("command -v wrk >/dev/null 2>&1") != 0) {
        state.SkipWithError("wrk is not installed (scripts/bootstrap --bench)");
        return;
    }
    double rate = 0;
    for (auto _ : state) {
        const std::string command = "wrk -t1 -c" + std::to_string(kInFlight) + " -d3s " + g_url + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char line[512];
        while (pipe != nullptr && fgets(line, sizeof(line), pipe) != nullptr) {
            std::sscanf(line, "Requests/sec: %lf", &rate);
        }
        if (pipe != nullptr) {
            pclose(pipe);
        }
    }
    state.counters["wrk_requests_per_second"] = rate;
    g_rates["wrk"] = rate;
}

BENCHMARK(BM_RestEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Apply(MedianOfThree);
BENCHMARK(BM_EngineLogDiscarded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Apply(MedianOfThree);
BENCHMARK(BM_EngineWithoutLog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Apply(MedianOfThree);
BENCHMARK(BM_MinimalCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Apply(MedianOfThree);
BENCHMARK(BM_Wrk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Keeps each run's rate for the ratios printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") {
                continue;
            }
            auto items = run.counters.find("items_per_second");
            if (items != run.counters.end()) {
                g_rates[run.run_name.function_name] = items->second;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    BenchLogFile log;
    g_logPath = &log.Path();
    std::string error = log.Error();
    if (!log.Ok() || !BenchLoadTv(Json::Value(Json::objectValue), &error)) {
        std::fprintf(stderr, "virtual TV: %s\n", error.c_str());
        return 1;
    }
    veltemu::EmuHttpRoute route;
    route.path = "/bench";
    route.reply.body = R"({"ok": true})";
    route.reply.contentType = "application/json";
    g_server.SetRoutes({route});
    if (!g_server.Start(0, &error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }
    g_url = "http://127.0.0.1:" + std::to_string(g_server.Port()) + "/bench";

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double engine = g_rates["BM_RestEngine"];
    const double discarded = g_rates["BM_EngineLogDiscarded"];
    const double withoutLog = g_rates["BM_EngineWithoutLog"];
    const double minimal = g_rates["BM_MinimalCurl"];
    const double wrk = g_rates["wrk"];
    std::printf("\nrequests per second: engine %.0f, minimal libcurl client %.0f, wrk %.0f\n", engine, minimal, wrk);
    if (wrk > 0) {
        std::printf("engine / wrk     = %.2f (goal >= 0.40)\n", engine / wrk);
    }
    if (minimal > 0) {
        std::printf("engine / minimal = %.2f (goal >= 0.60)\n", engine / minimal);
        std::printf("engine, lines to /dev/null / minimal = %.2f, engine without log lines / minimal = %.2f\n",
                    discarded / minimal, withoutLog / minimal);
    }
    g_server.Stop();
    return 0;
}
