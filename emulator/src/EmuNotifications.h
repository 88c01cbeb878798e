// The TV's own notification thread: settings-store changes and TV-service
// signals are delivered here, in the order they were queued, never inside the
// call that caused them. One thread for both, so WaitNotificationsIdle covers
// every kind. Any thread may post.
#ifndef VELT_EMULATOR_EMU_NOTIFICATIONS_H
#define VELT_EMULATOR_EMU_NOTIFICATIONS_H

#include <functional>

namespace veltemu {

// Queues a delivery; false (dropped) once the TV has shut down.
bool EmuPostNotification(std::function<void()> delivery);

}  // namespace veltemu

#endif
