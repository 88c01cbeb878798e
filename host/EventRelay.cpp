#include "EventRelay.h"

#include <VELTEventForwarder.h>

#include <atomic>

#include "Console.h"

namespace {

std::atomic<HostRuntime*> g_host{nullptr};

// Runs on whichever thread composed the event.
void OnEvent(const Json::Value& event)
{
    HostRuntime* host = g_host.load(std::memory_order_acquire);
    if (host == nullptr) {
        return;
    }
    Json::Value record(Json::objectValue);
    record["event"] = event;
    host->writer.Write(std::move(record));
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
    CVELTEventForwarder::SetListener(&OnEvent);
}

void StopRelayingEvents()
{
    CVELTEventForwarder::SetListener(nullptr);
}
