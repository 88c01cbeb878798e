// The multi-brand remote service (mbr.h): every channel number sent is
// recorded with its result, observed as "mbr_calls"; the box is always
// reachable unless a failure is injected. Any thread.
#include "EmuCallLog.h"
#include "EmuFailures.h"

#include <mbr.h>

namespace veltemu {
namespace {

EmuCallLogSection& Section()
{
    static auto* section = new EmuCallLogSection("mbr_calls");  // never destroyed
    return *section;
}

// Answers 1, or the injected code, and records the call either way.
int Send(const char* function, Json::Value call)
{
    int code = 0;
    const bool failed = EmuFailed(function, &code);
    call["result"] = failed ? code : 1;
    if (failed) {
        call["failure"] = code;
    }
    Section().Record(std::move(call));
    return failed ? code : 1;
}

Json::Value Call(int major, int minor)
{
    Json::Value call;
    call["major"] = major;
    call["minor"] = minor;
    return call;
}

}  // namespace

EmuSection& EmuMbrSection() { return Section(); }

}  // namespace veltemu

extern "C" int mbr_send_channel_number(int major, int minor)
{
    return veltemu::Send(__func__, veltemu::Call(major, minor));
}

extern "C" int mbr_send_channel_number_with_source_type(int major, int minor, int source_type)
{
    Json::Value call = veltemu::Call(major, minor);
    call["source_type"] = source_type;
    return veltemu::Send(__func__, std::move(call));
}
