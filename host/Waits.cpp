/*
 * Answers {"wait": ...} lines by table lookup, in the same way as the platform verbs. "event"
 * blocks on the host's event store for the named id until it is consumed or the timeout passes.
 * "ms" sleeps the request thread. An event wait answers with ok and the id; a sleep writes no
 * answer.
 */
#include "Waits.h"

#include <chrono>
#include <thread>

#include "LineMembers.h"
#include "NamedTable.h"

namespace {

// Bounds keep a mistyped script from stalling the host for good.
const int kMaxEventWaitMs = 600000;
const int kDefaultEventWaitMs = 10000;
const int kMaxSleepMs = 60000;

std::optional<Json::Value> WaitForEvent(const Json::Value& line, HostRuntime& host)
{
    const std::string id = StringMember(line, "id");
    const int timeout =
        static_cast<int>(OptionalIntMember(line, "timeout_ms", 0, kMaxEventWaitMs, kDefaultEventWaitMs));
    Json::Value answer(Json::objectValue);
    // ok is Consume's result for the id within the timeout. The default timeout is 10 s and the
    // cap is 600 s.
    answer["ok"] = host.events.Consume(id, timeout);
    answer["waited"] = id;
    return answer;
}

std::optional<Json::Value> Sleep(const Json::Value& line, HostRuntime&)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(IntMember(line, "ms", 0, kMaxSleepMs)));
    // No answer line is written. A sleep shows only as a delay before the next line's answer,
    // since it runs on the request thread.
    return std::nullopt;
}

struct WaitKind {
    const char* name;
    std::optional<Json::Value> (*run)(const Json::Value& line, HostRuntime& host);
    const char* members;  // besides "wait" and "tag"
};

const WaitKind kWaits[] = {
    {"event", WaitForEvent, "id timeout_ms"},
    {"ms", Sleep, "ms"},
};

}  // namespace

std::optional<Json::Value> HandleWait(const Json::Value& line, HostRuntime& host)
{
    const std::string name = StringMember(line, "wait");
    const WaitKind& wait = RequireByName(kWaits, name, "wait");
    ExpectOnlyMembers(line, "wait", name, wait.members);
    return wait.run(line, host);
}

std::vector<std::string> WaitNames()
{
    return NamesOf(kWaits);
}
