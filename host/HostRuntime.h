// What the request handlers and the event listener share for the life of the
// process. Created once at start and never destroyed, so that a late event from
// a library thread never meets a destroyed writer.
#ifndef VELT_HOST_HOST_RUNTIME_H
#define VELT_HOST_HOST_RUNTIME_H

#include <json/json.h>

#include <atomic>
#include <optional>

#include "EventTally.h"
#include "OutputWriter.h"

class CConsole;
class CVELTThreadPool;

struct HostRuntime {
    HostRuntime(std::FILE* out, bool pretty, COutputGate* gate = nullptr) : writer(out, pretty, gate) {}
    COutputWriter writer;
    CEventTally events;
    CVELTThreadPool* pool = nullptr;  // set when calls run on workers (--workers)
    CConsole* console = nullptr;      // set at start with --console, before events are relayed
    std::atomic<long> nErrorLines{0};  // lines answered with an error (--strict)
};

// Handles one kind of input line; answers the line to write, or nothing.
// Throws CBadLine for a line it cannot act on.
using LineHandler = std::optional<Json::Value> (*)(const Json::Value& line, HostRuntime& host);

#endif
