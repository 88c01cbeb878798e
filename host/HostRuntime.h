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
// Throws CBadLine for a line it cannot act on. The line is the handler's: it may
// take a member out of it rather than copy it ("tag" stays for the answer).
using LineHandler = std::optional<Json::Value> (*)(Json::Value& line, HostRuntime& host);

// A handler that only reads its line, as a LineHandler.
template <std::optional<Json::Value> (*Read)(const Json::Value& line, HostRuntime& host)>
std::optional<Json::Value> ReadingLine(Json::Value& line, HostRuntime& host)
{
    return Read(line, host);
}

#endif
