// Requests per second of the applications' HTTP engine (CallRestAPI, events
// counted, every log line written to a file) against what a user would write
// instead: a libcurl multi-socket client on libevent that writes as many log
// lines of the same length per request through spdlog's asynchronous logger
// to a file; and, for information, the same client without lines and wrk.
// All on the same loopback server, 64 in flight. And the same requests as an
// application sees them: lines to velt-host, one wait for an event per
// response to keep 64 in flight.
#include <benchmark/benchmark.h>

#include <EmuHttpServer.h>
#include <VirtualTV.h>
#include <velt-app-fwk.h>

#include <spdlog/async.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "BenchLogFile.h"
#include "CountingFileSink.h"
#include "MinimalCurlClient.h"

namespace {

const int kInFlight = 64;
const int kRefill = 16;
const long kRequests = 20000;

veltemu::EmuHttpServer g_server;
std::string g_url;
std::map<std::string, double> g_rates;  // requests per second, by benchmark

// The engine's log lines per request and their mean length, as its file run
// wrote them; the logged reference client writes the same.
double g_linesPerRequest = 67.5;
double g_bytesPerLine = 124;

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
// which shows what writing the file costs; or switched off (no recent lines
// kept, level "none"), the platform answering that no line is kept, which
// shows what the lines cost.
enum class LogMode { File, Discarded, None };

const std::string* g_logPath = nullptr;

off_t FileBytes(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// Line ends in the file from byte from on.
long LinesFrom(const std::string& path, off_t from)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(from);
    long lines = 0;
    char block[65536];
    while (file.read(block, sizeof(block)) || file.gcount() > 0) {
        for (std::streamsize i = 0; i < file.gcount(); ++i) {
            lines += block[i] == '\n' ? 1 : 0;
        }
    }
    return lines;
}

bool SetLogMode(LogMode mode, std::string* error)
{
    Json::Value log;
    log["log"]["recent_lines"] = mode == LogMode::None ? 0 : 20000;
    log["log"]["level"] = mode == LogMode::None ? "none" : "auto";
    return veltemu::SetLogFile(mode == LogMode::Discarded ? "/dev/null" : *g_logPath, error) &&
           veltemu::MergeProfile(log, error);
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
    const double cpuBefore = BenchThreadCpuSeconds("velt-http");
    const double writerBefore = BenchThreadCpuSeconds("velt-tv-log");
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
    const double cpu = BenchThreadCpuSeconds("velt-http") - cpuBefore;
    CVELTEventForwarder::SetListener(nullptr);
    veltemu::FlushLog();
    const double writerCpu = BenchThreadCpuSeconds("velt-tv-log") - writerBefore;
    const double processCpu = CpuSeconds(RUSAGE_SELF) - processBefore;
    const double requests = static_cast<double>(state.iterations() * kRequests);
    state.counters["worker_cpu_us_per_request"] = cpu * 1e6 / requests;
    state.counters["log_writer_cpu_us_per_request"] = writerCpu * 1e6 / requests;
    state.counters["process_cpu_us_per_request"] = processCpu * 1e6 / requests;
    if (mode == LogMode::File) {
        const double bytes = static_cast<double>(FileBytes(*g_logPath) - logBefore);
        const double lines = static_cast<double>(LinesFrom(*g_logPath, logBefore));
        state.counters["log_bytes_per_request"] = bytes / requests;
        state.counters["log_lines_per_request"] = lines / requests;
        if (lines > 0) {
            g_linesPerRequest = lines / requests;
            g_bytesPerLine = bytes / lines;
        }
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

// The logged reference: the engine's count of lines per request, each of the
// engine's mean length, half when a transfer starts and half when it is done
// (the engine's are spread the same way over the request's life), formatted
// by spdlog ({} fields, as the engine's %s and %d) in the device-log form.
struct LoggedClient {
    std::shared_ptr<spdlog::logger> logger;
    std::string message;
    long nLines = 0;       // written so far
    double dPerRequest = 0;
    long nRequests = 0;
};

void WriteLines(LoggedClient& client, double share)
{
    const long due = static_cast<long>(client.dPerRequest * (static_cast<double>(client.nRequests) + share));
    for (; client.nLines < due; ++client.nLines) {
        client.logger->info("{}: {}({}) > {} {}", "LoggedClient.cpp", "WriteLines", 42, client.message,
                            client.nLines);
    }
}

void OnLoggedStart(void* context)
{
    WriteLines(*static_cast<LoggedClient*>(context), 0.5);
}

void OnLoggedDone(void* context)
{
    LoggedClient& client = *static_cast<LoggedClient*>(context);
    ++client.nRequests;
    WriteLines(client, 0.0);
}

void BM_LoggedCurl(benchmark::State& state)
{
    const std::string path = *g_logPath + ".spdlog";
    std::remove(path.c_str());
    spdlog::init_thread_pool(8192, 1, [] { pthread_setname_np(pthread_self(), "spdlog-async"); });
    LoggedClient client;
    auto sink = std::make_shared<CountingFileSink>(path);
    client.logger = std::make_shared<spdlog::async_logger>("reference", sink, spdlog::thread_pool(),
                                                           spdlog::async_overflow_policy::block);
    client.logger->set_pattern("%m-%d %H:%M:%S.%e %L/rerivudo(%P:%t): %v");
    // What the pattern and the fields add to the message: about 75 bytes.
    client.message.assign(static_cast<size_t>(std::max(1.0, g_bytesPerLine - 75)), 'x');
    client.dPerRequest = g_linesPerRequest;
    g_server.ClearRecords();
    SettleFileWrites();
    const double cpuBefore = CpuSeconds(RUSAGE_THREAD);
    const double loggerBefore = BenchThreadCpuSeconds("spdlog-async");
    const CurlClientHooks hooks{OnLoggedStart, OnLoggedDone, &client};
    for (auto _ : state) {
        if (RunMinimalCurlClient(g_url, kRequests, kInFlight, hooks) != kRequests) {
            state.SkipWithError("not every request succeeded");
        }
    }
    const double requests = static_cast<double>(state.iterations() * kRequests);
    state.counters["thread_cpu_us_per_request"] = (CpuSeconds(RUSAGE_THREAD) - cpuBefore) * 1e6 / requests;
    sink->WaitFor(client.nLines);  // every line in the file
    state.counters["logger_cpu_us_per_request"] = (BenchThreadCpuSeconds("spdlog-async") - loggerBefore) * 1e6 / requests;
    client.logger.reset();
    spdlog::shutdown();
    state.counters["log_bytes_per_request"] = static_cast<double>(FileBytes(path)) / requests;
    state.counters["log_lines_per_request"] = static_cast<double>(LinesFrom(path, 0)) / requests;
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kRequests);
    ReportConnections(state);
}

// Room for the 64 requests in flight of the one caller (the library's default
// cap per application is 16).
Json::Value RoomyProfile()
{
    Json::Value profile(Json::objectValue);
    profile["settings"]["db/velt/http/max_transfers_per_caller"] = 1024;
    profile["settings"]["db/velt/http/max_transfers"] = 1024;
    return profile;
}

// velt-host as a child, its standard input and output pipes of ours.
struct HostChild {
    pid_t pid = -1;
    int in = -1;   // we write its lines here
    int out = -1;  // and read its output here
};

HostChild StartHost(const std::string& log, const std::string& profile)
{
    int toHost[2];
    int fromHost[2];
    HostChild child;
    if (pipe2(toHost, O_CLOEXEC) != 0 || pipe2(fromHost, O_CLOEXEC) != 0) {
        return child;
    }
    child.pid = fork();
    if (child.pid == 0) {
        dup2(toHost[0], 0);
        dup2(fromHost[1], 1);
        execl(VELT_HOST_BINARY, "velt-host", "--log", log.c_str(), "--profile", profile.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toHost[0]);
    close(fromHost[1]);
    child.in = toHost[1];
    child.out = fromHost[0];
    return child;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The requests as lines: 64 sends, then a wait and a send per response, then
// the waits for the last 64.
void BM_ThroughHost(benchmark::State& state)
{
    const std::string log = *g_logPath + ".host";
    const std::string profile = *g_logPath + ".profile.json";
    std::ofstream(profile) << RoomyProfile().toStyledString();
    g_server.ClearRecords();
    long answered = 0;
    double workerCpu = 0;
    double writerCpu = 0;
    double processCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HostChild host = StartHost(log, profile);
        if (host.pid <= 0) {
            state.SkipWithError("cannot start velt-host");
            return;
        }
        // Its start-up (profile, local servers) is not what is measured: a
        // first line's answer says it is ready.
        WriteAll(host.in, "{\"say\": \"ready\"}\n");
        std::string output;
        char buffer[65536];
        while (output.find('\n') == std::string::npos) {
            const ssize_t n = read(host.out, buffer, sizeof(buffer));
            if (n <= 0) {
                break;
            }
            output.append(buffer, static_cast<size_t>(n));
        }
        const double workerBefore = BenchThreadCpuSeconds("velt-http", host.pid);
        const double writerBefore = BenchThreadCpuSeconds("velt-tv-log", host.pid);
        const double processBefore = BenchProcessCpuSeconds(host.pid) + CpuSeconds(RUSAGE_SELF);
        state.ResumeTiming();
        std::mutex seenMutex;
        std::condition_variable seenCond;
        long events = 0;
        bool ended = false;
        std::thread reader([&] {
            std::string pending;
            ssize_t n;
            while ((n = read(host.out, buffer, sizeof(buffer))) > 0) {
                pending.append(buffer, static_cast<size_t>(n));
                size_t at = 0;
                long seen = 0;
                for (size_t end; (end = pending.find('\n', at)) != std::string::npos; at = end + 1) {
                    seen += pending.compare(at, 9, "{\"event\":") == 0 ? 1 : 0;
                }
                pending.erase(0, at);
                if (seen > 0) {
                    std::lock_guard<std::mutex> lock(seenMutex);
                    events += seen;
                    seenCond.notify_one();
                }
            }
            std::lock_guard<std::mutex> lock(seenMutex);
            ended = true;
            seenCond.notify_one();
        });
        const std::string send = "{\"call\": \"rest\", \"caller\": \"bench\", \"request\": {\"func\": \"send\", "
                                 "\"params\": {\"requrl\": \"" + g_url + "\", \"smartHdParam\": {\"isUse\": false}, "
                                 "\"reqId\": \"h";
        const std::string wait = "{\"wait\": \"event\", \"id\": \"RestResponse\", \"timeout_ms\": 60000}\n";
        std::string lines;
        for (long i = 0; i < kRequests; ++i) {
            if (i >= kInFlight) {
                lines += wait;
            }
            lines += send + std::to_string(i) + "\"}}}\n";
        }
        for (long i = 0; i < kInFlight; ++i) {
            lines += wait;
        }
        WriteAll(host.in, lines);
        // Measured, as the engine's own rows are, until the last event is in;
        // the host's end (its log flushed, the virtual TV shut down) is not.
        long seen = 0;
        {
            std::unique_lock<std::mutex> lock(seenMutex);
            seenCond.wait(lock, [&] { return events >= kRequests || ended; });
            seen = events;
        }
        state.PauseTiming();
        workerCpu += BenchThreadCpuSeconds("velt-http", host.pid) - workerBefore;
        writerCpu += BenchThreadCpuSeconds("velt-tv-log", host.pid) - writerBefore;
        processCpu += BenchProcessCpuSeconds(host.pid) + CpuSeconds(RUSAGE_SELF) - processBefore;
        close(host.in);  // the end of input: the host answers what it has and exits
        reader.join();
        close(host.out);
        int status = 0;
        waitpid(host.pid, &status, 0);
        answered += seen;
        state.ResumeTiming();
    }
    std::remove(log.c_str());
    std::remove(profile.c_str());
    if (answered != state.iterations() * kRequests) {
        state.SkipWithError("not every request was answered through the host");
    }
    const double requests = static_cast<double>(state.iterations() * kRequests);
    state.SetItemsProcessed(state.iterations() * kRequests);
    // The host's threads by name, and both processes: the host's and this
    // one's (the server and the reader of the host's lines).
    state.counters["worker_cpu_us_per_request"] = workerCpu * 1e6 / requests;
    state.counters["log_writer_cpu_us_per_request"] = writerCpu * 1e6 / requests;
    state.counters["process_cpu_us_per_request"] = processCpu * 1e6 / requests;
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

BENCHMARK(BM_RestEngine)->MinTime(2.0)->Apply(MillisecondRounds);
BENCHMARK(BM_ThroughHost)->Iterations(1)->Apply(MillisecondRounds);
BENCHMARK(BM_EngineLogDiscarded)->MinTime(2.0)->Apply(MillisecondRounds);
BENCHMARK(BM_EngineWithoutLog)->MinTime(2.0)->Apply(MillisecondRounds);
BENCHMARK(BM_LoggedCurl)->MinTime(2.0)->Apply(MillisecondRounds);
BENCHMARK(BM_MinimalCurl)->MinTime(2.0)->Apply(MillisecondRounds);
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
    if (!log.Ok() || !BenchLoadTv(RoomyProfile(), &error)) {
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
    const double logged = g_rates["BM_LoggedCurl"];
    const double host = g_rates["BM_ThroughHost"];
    const double wrk = g_rates["wrk"];
    std::printf("\nrequests per second: engine %.0f, libcurl client with spdlog lines %.0f, minimal libcurl client %.0f, "
                "wrk %.0f\n",
                engine, logged, minimal, wrk);
    if (host > 0 && engine > 0) {
        std::printf("through velt-host %.0f: host / library = %.2f (goal >= 0.80)\n", host, host / engine);
    }
    if (logged > 0) {
        std::printf("engine / client with lines = %.2f (goal >= 1.00)\n", engine / logged);
    }
    if (wrk > 0) {
        std::printf("engine / wrk     = %.2f (goal >= 0.40)\n", engine / wrk);
    }
    if (minimal > 0) {
        std::printf("engine / minimal = %.2f (information)\n", engine / minimal);
        std::printf("engine, lines to /dev/null / minimal = %.2f, engine without log lines / minimal = %.2f\n",
                    discarded / minimal, withoutLog / minimal);
    }
    g_server.Stop();
    return 0;
}
