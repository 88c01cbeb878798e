// Lifetime of the TV's threads. State objects are created on first use and
// never destroyed; threads are joined by Shutdown, which also runs from an
// atexit handler registered when the first thread starts, so a process that
// exits without calling Shutdown still writes every log line and ends cleanly.
#ifndef VELT_EMULATOR_EMU_LIFECYCLE_H
#define VELT_EMULATOR_EMU_LIFECYCLE_H

namespace veltemu {

// Called by whoever starts a thread; registers the exit handler once. Any thread.
void EmuThreadStarting();

// Workers stopped by Shutdown after the shutdown steps, in registration
// order: stop(worker) is called once. Any thread.
void EmuRegisterWorker(void (*stop)(void* worker), void* worker);

// Functions Shutdown calls before it stops the workers (local servers), in
// registration order. Any thread.
void EmuRegisterShutdownStep(void (*step)());

}  // namespace veltemu

#endif
