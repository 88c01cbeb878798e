// Signals of the TV-service middleware (TVServiceAPI::RegisterSignalCallback):
// one registration per (callback, userdata) pair, kept across load and reset
// as they belong to the library's long-lived singletons. A signal is queued
// for every registration and delivered on the TV's notification thread with
// no lock held, so a callback may register, unregister or call the middleware;
// a registration removed before its delivery is skipped. Every signal sent is
// recorded ("tv_service_signals"). Any thread; registrations and recordings
// are guarded by the section's mutex.
#include "EmuTVServiceSignals.h"

#include "EmuCallLog.h"
#include "EmuFailures.h"
#include "EmuNotifications.h"
#include "EmuSection.h"
#include "VirtualTV.h"

#include <TVServiceAPI.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace veltemu {
namespace {

class SignalsSection : public EmuSection {
public:
    const char* Name() const override { return nullptr; }
    bool Validate(const Json::Value&, EmuApply, const std::string&, std::string*) const override { return true; }
    void Apply(const Json::Value&, EmuApply) override {}

    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.Clear();
    }

    std::vector<std::string> ObserveNames() const override { return {"tv_service_signals"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *value = m_sent.ToJson();
        return true;
    }

    int Register(TVServiceSignalCallback callback, void* userdata)
    {
        if (callback == nullptr) {
            return -1;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (FindLocked(callback, userdata) == m_registrations.end()) {
            m_registrations.push_back(Registration{callback, userdata, m_nextId++});
        }
        return 0;
    }

    int Unregister(TVServiceSignalCallback callback, void* userdata)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = FindLocked(callback, userdata);
        if (it == m_registrations.end()) {
            return -1;
        }
        m_registrations.erase(it);
        return 0;
    }

    int Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_registrations.size());
    }

    void Send(int signal)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Json::Value record;
        record["signal"] = signal;
        record["callbacks"] = static_cast<int>(m_registrations.size());
        m_sent.Add(std::move(record));
        // Queued under the lock, so deliveries keep the order of the signals.
        for (const Registration& r : m_registrations) {
            EmuPostNotification([this, id = r.id, signal] { Deliver(id, signal); });
        }
    }

private:
    struct Registration {
        TVServiceSignalCallback callback;
        void* userdata;
        std::uint64_t id;  // tells a registration from a later one of the same pair
    };

    std::vector<Registration>::iterator FindLocked(TVServiceSignalCallback callback, void* userdata)
    {
        for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it) {
            if (it->callback == callback && it->userdata == userdata) {
                return it;
            }
        }
        return m_registrations.end();
    }

    // On the notification thread; the callback runs with no lock held.
    void Deliver(std::uint64_t id, int signal)
    {
        TVServiceSignalCallback callback = nullptr;
        void* userdata = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Registration& r : m_registrations) {
                if (r.id == id) {
                    callback = r.callback;
                    userdata = r.userdata;
                    break;
                }
            }
        }
        if (callback != nullptr) {
            callback(signal, PROFILE_MAIN, 0, nullptr, userdata);
        }
    }

    mutable std::mutex m_mutex;
    std::vector<Registration> m_registrations;  // in registration order
    std::uint64_t m_nextId = 1;
    EmuCallLog m_sent;
};

SignalsSection& Section()
{
    static auto* section = new SignalsSection();  // never destroyed
    return *section;
}

}  // namespace

EmuSection& EmuTvServiceSignalsSection() { return Section(); }

int EmuSignalCallbackCount() { return Section().Count(); }

void EmitTVServiceSignal(int signal) { Section().Send(signal); }

void FinishChannelSearch() { EmitTVServiceSignal(SIGNAL_SEARCH_CHANNEL_DONE); }

}  // namespace veltemu

int TVServiceAPI::RegisterSignalCallback(TVServiceSignalCallback callback, void* userdata)
{
    int code = 0;
    if (veltemu::EmuFailed("RegisterSignalCallback", &code)) {
        return code;
    }
    return veltemu::Section().Register(callback, userdata);
}

int TVServiceAPI::UnregisterSignalCallback(TVServiceSignalCallback callback, void* userdata)
{
    int code = 0;
    if (veltemu::EmuFailed("UnregisterSignalCallback", &code)) {
        return code;
    }
    return veltemu::Section().Unregister(callback, userdata);
}
