// Asynchronous platform answers (application-manager progress, sign-in screens,
// identity query): steps run in order on an emulator thread of their own, each
// after the delay it was posted with. Load and reset (Cancel) drop every step
// not yet run, so a test never receives the previous test's answers; shutdown
// wakes a waiting step at once. Any thread may post; steps run with no lock
// held, so they may call back into the library and the platform.
#ifndef VELT_EMULATOR_EMU_ANSWERS_H
#define VELT_EMULATOR_EMU_ANSWERS_H

#include "EmuWorker.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace veltemu {

class EmuAnswers {
public:
    explicit EmuAnswers(const char* threadName);
    EmuAnswers(const EmuAnswers&) = delete;
    EmuAnswers& operator=(const EmuAnswers&) = delete;

    // Runs each step after waiting delay_ms, in order. False when the TV has stopped.
    bool Post(int delay_ms, std::vector<std::function<void()>> steps);
    // Drops every step not yet started (the running one finishes).
    void Cancel();
    // Cancel for good: Shutdown calls it before it stops the workers.
    void Stop();

private:
    // False when cancelled while waiting.
    bool Wait(uint64_t generation, int delay_ms);

    std::mutex m_mutex;
    std::condition_variable m_cond;
    uint64_t m_generation = 0;
    bool m_bStopped = false;
    EmuWorker m_worker;
};

}  // namespace veltemu

#endif
