// The log sink: whole lines go to a file or standard error through a writer
// thread that batches them, and into a bounded ring of recent lines. Any
// thread; each logging thread appends to a buffer of its own, and the writer
// takes every thread's lines in the order they were logged.
#ifndef VELT_EMULATOR_EMU_LOG_H
#define VELT_EMULATOR_EMU_LOG_H

#include <cstddef>
#include <string>

namespace veltemu {

// line ends with '\n' (len includes it); prio is its dlog priority.
void EmuLogWrite(int prio, const char* line, std::size_t len);
void EmuLogSetCapacity(std::size_t lines);
// The lowest priority the sink writes, as the profile's "log.level" sets it;
// kEmuLogAuto: warnings and errors while the sink is a terminal, everything
// otherwise. The recent lines keep every line whatever the level.
const int kEmuLogAuto = -1;
void EmuLogSetProfileLevel(int prio);
// Whether a line of this priority is kept anywhere: the ring keeps every line,
// so only with no recent lines kept does the sink's level decide.
bool EmuLogKeeps(int prio);
// "warning" -> DLOG_WARN, "auto" -> kEmuLogAuto, ...; false for an unknown name.
bool EmuLogLevelByName(const std::string& name, int* prio);
// Stops the writer thread after writing everything; later lines are written
// synchronously by the logging thread. Idempotent.
void EmuLogStop();

}  // namespace veltemu

#endif
