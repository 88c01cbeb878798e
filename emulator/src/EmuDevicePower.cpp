// Device power (device_power.h): every picture state set is recorded with its
// result, observed as "power_states". Any thread.
#include "EmuCallLog.h"
#include "EmuFailures.h"

#include <device_power.h>

namespace veltemu {
namespace {

EmuCallLogSection& Section()
{
    static auto* section = new EmuCallLogSection("power_states");  // never destroyed
    return *section;
}

}  // namespace

EmuSection& EmuDevicePowerSection() { return Section(); }

}  // namespace veltemu

extern "C" int device_power_set_state(int state, int force)
{
    int code = 0;
    const int result = veltemu::EmuFailed(__func__, &code) ? code : DEVICE_ERROR_NONE;
    Json::Value call;
    call["state"] = state;
    call["force"] = force;
    call["result"] = result;
    if (result != DEVICE_ERROR_NONE) {
        call["failure"] = code;
    }
    veltemu::Section().Record(std::move(call));
    return result;
}
