// The TV-service middleware's signal registrations, as the "tv_service"
// observation shows them. Any thread.
#ifndef VELT_EMULATOR_EMU_TV_SERVICE_SIGNALS_H
#define VELT_EMULATOR_EMU_TV_SERVICE_SIGNALS_H

namespace veltemu {

// Registered (callback, userdata) pairs.
int EmuSignalCallbackCount();

}  // namespace veltemu

#endif
