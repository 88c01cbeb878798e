/*
 * Hands library events to at most one registered listener, held as an atomic function pointer so
 * any thread may set it or forward. Setting either kind of listener clears the other first. The
 * text listener, when set, takes precedence and also receives the one-line form, or null when the
 * event came without one.
 */
#include "VELTEventForwarder.h"

#include <atomic>

namespace {

std::atomic<CVELTEventForwarder::Listener> g_listener{nullptr};
std::atomic<CVELTEventForwarder::TextListener> g_textListener{nullptr};

void Deliver(const Json::Value& event, const std::string* oneLine)
{
    if (CVELTEventForwarder::TextListener listener = g_textListener.load(std::memory_order_acquire)) {
        listener(event, oneLine);
    } else if (CVELTEventForwarder::Listener plain = g_listener.load(std::memory_order_acquire)) {
        plain(event);
    }
}

}  // namespace

void CVELTEventForwarder::SetListener(Listener listener)
{
    g_textListener.store(nullptr, std::memory_order_release);
    g_listener.store(listener, std::memory_order_release);
}

void CVELTEventForwarder::SetTextListener(TextListener listener)
{
    g_listener.store(nullptr, std::memory_order_release);
    g_textListener.store(listener, std::memory_order_release);
}

void CVELTEventForwarder::Forward(const Json::Value& event)
{
    Deliver(event, nullptr);
}

void CVELTEventForwarder::Forward(const Json::Value& event, const std::string& oneLine)
{
    Deliver(event, &oneLine);
}
