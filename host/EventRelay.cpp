#include "EventRelay.h"

#include <VELTEventForwarder.h>
#include <VELTJsonLine.h>

#include <atomic>
#include <string>

#include "Console.h"

namespace {

std::atomic<HostRuntime*> g_host{nullptr};

// Runs on whichever thread composed the event.
void OnEvent(const Json::Value& event, const std::string* oneLine)
{
    HostRuntime* host = g_host.load(std::memory_order_acquire);
    if (host == nullptr) {
        return;
    }
    if (host->writer.Pretty()) {
        Json::Value record(Json::objectValue);
        record["event"] = event;
        host->writer.Write(std::move(record));
    } else {
        // Written here rather than copied for the writer, from the library's
        // own text when it made one: no deep copy on the composing thread.
        std::string line = "{\"event\":";
        if (oneLine != nullptr) {
            line += *oneLine;  // appended in place: a conditional expression would copy it first
        } else {
            line += VELTOneLineJson(event);
        }
        line += '}';
        host->writer.WriteLine(std::move(line));
    }
    // Counted after queueing, so a wait's answer always follows its event.
    const Json::Value& id = event.isObject() ? event["id"] : Json::Value::nullSingleton();
    if (id.isString()) {
        host->events.Written(id.asString());
    }
    if (host->console != nullptr) {
        host->console->OnLibraryEvent(event);
    }
}

}  // namespace

void StartRelayingEvents(HostRuntime* host)
{
    g_host.store(host, std::memory_order_release);
    CVELTEventForwarder::SetTextListener(&OnEvent);
}

void StopRelayingEvents()
{
    CVELTEventForwarder::SetListener(nullptr);
}
