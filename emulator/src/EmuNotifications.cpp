// The notification thread and WaitNotificationsIdle.
#include "EmuNotifications.h"

#include "EmuWorker.h"
#include "VirtualTV.h"

namespace veltemu {
namespace {

EmuWorker& Notifier()
{
    static auto* worker = new EmuWorker("velt-tv-notify");  // never destroyed; Shutdown stops it
    return *worker;
}

}  // namespace

bool EmuPostNotification(std::function<void()> delivery) { return Notifier().Post(std::move(delivery)); }

bool WaitNotificationsIdle(int timeout_ms) { return Notifier().WaitIdle(timeout_ms); }

}  // namespace veltemu
