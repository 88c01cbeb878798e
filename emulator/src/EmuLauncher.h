// What other areas of the virtual TV ask of the launcher: applications started
// by the web-application manager join the running list too. Any thread.
#ifndef VELT_EMULATOR_EMU_LAUNCHER_H
#define VELT_EMULATOR_EMU_LAUNCHER_H

#include <string>

namespace veltemu {

// Starts appid focused, as aul_launch_app does, and answers its pid; with
// restart a running instance is replaced by a new one (new pid). Not recorded
// in "launches" (the caller records its own request).
int EmuLauncherStart(const std::string& appid, bool restart);

// Takes appid off the running list, if it runs (an uninstalled application).
void EmuLauncherStop(const std::string& appid);

}  // namespace veltemu

#endif
