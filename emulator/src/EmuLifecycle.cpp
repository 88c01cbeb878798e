// Shutdown and the exit handler.
#include "EmuLifecycle.h"

#include "EmuLog.h"
#include "VirtualTV.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace veltemu {
namespace {

// One EmuRegisterWorker call: the stop function and the pointer it is called with.
struct StopOfWorker {
    void (*stop)(void*);
    void* worker;
};

struct Workers {
    std::mutex mutex;
    std::vector<StopOfWorker> list;
    std::vector<void (*)()> steps;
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
    // call_once registers the exit handler a single time, however many threads start.
    std::call_once(once, [] { std::atexit(ShutdownAtExit); });
}

void EmuRegisterWorker(void (*stop)(void* worker), void* worker)
{
    Workers& workers = TheWorkers();
    std::lock_guard<std::mutex> lock(workers.mutex);
    workers.list.push_back({stop, worker});
}

void EmuRegisterShutdownStep(void (*step)())
{
    Workers& workers = TheWorkers();
    std::lock_guard<std::mutex> lock(workers.mutex);
    workers.steps.push_back(step);
}

// The lists are copied under the lock and called without it, so a step or a stop may register more
// entries; those run only in a later Shutdown. The log stops last, after everything else has had a
// chance to write to it.
void Shutdown()
{
    std::vector<StopOfWorker> list;
    std::vector<void (*)()> steps;
    {
        Workers& workers = TheWorkers();
        std::lock_guard<std::mutex> lock(workers.mutex);
        list = workers.list;
        steps = workers.steps;
    }
    for (void (*step)() : steps) {
        step();
    }
    for (const StopOfWorker& entry : list) {
        entry.stop(entry.worker);
    }
    EmuLogStop();
}

}  // namespace veltemu
