// Failure injection: the profile's "failures" member maps platform function
// names to the code the call answers instead of working. Every platform
// function asks EmuFailed(__func__, &code) first. Any thread; the table is
// guarded by its mutex, and the check costs one atomic load while it is empty.
#ifndef VELT_EMULATOR_EMU_FAILURES_H
#define VELT_EMULATOR_EMU_FAILURES_H

#include <atomic>

namespace veltemu {

extern std::atomic<int> g_emuFailureCount;

bool EmuFailedSlow(const char* function, int* code);

// True when the named call is told to fail; *code is then the code to answer.
inline bool EmuFailed(const char* function, int* code)
{
    return g_emuFailureCount.load(std::memory_order_acquire) != 0 && EmuFailedSlow(function, code);
}

}  // namespace veltemu

#endif
