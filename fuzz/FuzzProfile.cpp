// The virtual TV's profile loader and validator: a fuzzed JSON document is
// loaded, then merged into the live TV; after each the fuzz profile is back.
#include <VirtualTV.h>

#include "FuzzTv.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veltfuzz::StartTv();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json::Value profile;
    if (!veltfuzz::ParseJson(data, size, &profile)) {
        return -1;
    }
    veltfuzz::PinRoot(&profile);
    std::string error;
    if (veltemu::LoadProfile(profile, &error)) {
        Json::Value back = veltfuzz::FuzzProfile();
        veltfuzz::PinRoot(&back);
        if (!veltemu::LoadProfile(back, &error)) {
            __builtin_trap();  // the fuzz profile itself must always load
        }
    }
    error.clear();
    if (veltemu::MergeProfile(profile, &error)) {
        veltfuzz::ResetTv();
    }
    return 0;
}
