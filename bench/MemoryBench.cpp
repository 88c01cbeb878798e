// Resident memory of a process running the library on the virtual TV as the
// host does: at start, with every entry point's singleton created, and per
// HTTP transfer in flight (requests the server holds open).
#include <benchmark/benchmark.h>

#include <EmuHttpServer.h>
#include <VirtualTV.h>
#include <velt-app-fwk.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "BenchLogFile.h"

namespace {

const int kTransfers = 1000;

double ResidentKiB()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// The singletons the host's call table reaches, and the ones it starts.
void CreateEverySingleton()
{
    CVELTDeviceMediator::GetInstance();
    CVELTVconfMediator::GetInstance();
    CVELTAULMediator::GetInstance();
    CVELTUtilMediator::GetInstance();
    CVELTVDUtilMediator::GetInstance();
    CVELTProductInfoMediator::GetInstance();
    CVELTRestMediator::GetInstance();
    CVELTLaunchHelper::GetInstance();
    CVELTTVSMediator::GetInstance();
    CVELTTuneMediator::GetInstance();
    CVELTTuneHelper::GetInstance();
    CVELTTuneHelperV2::GetInstance();
    CVELTVanticMediator::GetInstance();
    CZQHelper::GetInstance();
    CZQHelperImp::GetInstance();
    CVELTInternalRestMgr::GetInstance();
}

void BM_ResidentMemory(benchmark::State& state)
{
    veltemu::EmuHttpServer server;
    veltemu::EmuHttpRoute route;
    route.path = "/held";
    route.reply.neverAnswer = true;
    server.SetRoutes({route});
    std::string error;
    if (!server.Start(0, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/held";
    for (auto _ : state) {
        state.counters["start_kib"] = ResidentKiB();
        CreateEverySingleton();
        const double singletons = ResidentKiB();
        state.counters["singletons_kib"] = singletons;
        CVELTEventForwarder::SetListener([](const Json::Value&) {});
        for (int i = 0; i < kTransfers; ++i) {
            action act;
            act.strCaller = "bench";
            act.jsonRequest["func"] = "send";
            act.jsonRequest["params"]["requrl"] = url;
            act.jsonRequest["params"]["smartHdParam"]["isUse"] = false;
            act.jsonRequest["params"]["reqId"] = "m" + std::to_string(i);
            CVELTRestMediator::GetInstance()->CallRestAPI(act);
        }
        if (!server.WaitForRequests(kTransfers, 60000)) {
            state.SkipWithError("the transfers did not all reach the server");
        }
        state.counters["per_transfer_kib"] = (ResidentKiB() - singletons) / kTransfers;
    }
    server.Stop();  // the held transfers fail now
    veltemu::FlushLog();
    CVELTEventForwarder::SetListener(nullptr);
}

BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The in-flight caps would refuse most of the held transfers.
    Json::Value profile(Json::objectValue);
    profile["settings"]["db/velt/http/max_transfers_per_caller"] = kTransfers;
    profile["settings"]["db/velt/http/max_transfers"] = kTransfers;
    return RunBenchmarksOnTv(argc, argv, profile);
}
