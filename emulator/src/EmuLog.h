// The log sink: whole lines go to a file or standard error through a writer
// thread that batches them, and into a bounded ring of recent lines. Any
// thread; each logging thread appends to a buffer of its own, and the writer
// takes every thread's lines in the order they were logged.
#ifndef VELT_EMULATOR_EMU_LOG_H
#define VELT_EMULATOR_EMU_LOG_H

#include <cstddef>

namespace veltemu {

// line ends with '\n' (len includes it).
void EmuLogWrite(const char* line, std::size_t len);
void EmuLogSetCapacity(std::size_t lines);
// Stops the writer thread after writing everything; later lines are written
// synchronously by the logging thread. Idempotent.
void EmuLogStop();

}  // namespace veltemu

#endif
