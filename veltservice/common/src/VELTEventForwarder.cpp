#include "VELTEventForwarder.h"

#include <atomic>

namespace {
std::atomic<CVELTEventForwarder::Listener> g_listener{nullptr};
}

void CVELTEventForwarder::SetListener(Listener listener)
{
    g_listener.store(listener, std::memory_order_release);
}

void CVELTEventForwarder::Forward(const Json::Value& event)
{
    Listener listener = g_listener.load(std::memory_order_acquire);
    if (listener != nullptr) {
        listener(event);
    }
}
