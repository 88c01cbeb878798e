// Shutdown and the exit handler.
#include "EmuLifecycle.h"

#include "EmuLog.h"
#include "EmuWorker.h"
#include "VirtualTV.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace veltemu {
namespace {

struct Workers {
    std::mutex mutex;
    std::vector<EmuWorker*> list;
};

Workers& TheWorkers()
{
    static auto* workers = new Workers();  // never destroyed
    return *workers;
}

void ShutdownAtExit() { Shutdown(); }

}  // namespace

void EmuThreadStarting()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(ShutdownAtExit); });
}

void EmuRegisterWorker(EmuWorker* worker)
{
    Workers& workers = TheWorkers();
    std::lock_guard<std::mutex> lock(workers.mutex);
    workers.list.push_back(worker);
}

void Shutdown()
{
    std::vector<EmuWorker*> list;
    {
        Workers& workers = TheWorkers();
        std::lock_guard<std::mutex> lock(workers.mutex);
        list = workers.list;
    }
    for (EmuWorker* worker : list) {
        worker->Stop();
    }
    EmuLogStop();
}

}  // namespace veltemu
