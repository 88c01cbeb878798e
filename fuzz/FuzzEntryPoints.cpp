// Every entry point of the library on the virtual TV, with fuzzed requests.
// Input: one byte choosing the entry point (in the host's call table order),
// the caller up to the first line feed, then the request as JSON text. The
// request record is built by the host's own code, as for a "call" line.
#include <CallTable.h>
#include <EntryPoints.h>
#include <HostOperations.h>
#include <HostRuntime.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "FuzzTv.h"

namespace {

HostRuntime* Host()
{
    // Never deleted, like the host's: library threads may still be at work.
    static HostRuntime* host = new HostRuntime(std::fopen("/dev/null", "w"), false);
    return host;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veltfuzz::StartTv();
    veltfuzz::StartMainLoop();
    // What the host does once the platform is up.
    InitializeChannelListHelpers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> names = EntryPointNames();
    if (size < 1) {
        return -1;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = rest.find('\n');
    if (end == std::string::npos) {
        return -1;
    }
    Json::Value line(Json::objectValue);
    line["call"] = names[data[0] % names.size()];
    line["caller"] = rest.substr(0, end);
    Json::Value request;
    if (!veltfuzz::ParseJson(data + 1 + end + 1, size - 1 - end - 1, &request)) {
        return -1;
    }
    // The host hands on an object, or null when the line gave none.
    if (!request.isObject() && !request.isNull()) {
        return -1;
    }
    line["request"] = request;
    try {
        HandleCall(line, *Host());
    } catch (const std::exception&) {
        // The host answers these as "failed: ..." and goes on; so do we.
    }
    veltfuzz::ResetTv();
    return 0;
}
