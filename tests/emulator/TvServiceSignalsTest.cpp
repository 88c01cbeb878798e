// Signals of the TV-service middleware: registration per (callback, userdata)
// pair, delivery on the TV's notification thread, injected failures.
#include "TvTestSupport.h"

#include <TVServiceAPI.h>
#include <VirtualTV.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using velttest::ParseJson;

// One signal as the callback received it, together with the thread it ran on.
struct Delivery {
    int signal, profile, id;
    void* data;
    std::thread::id thread;
};

// Collects the signals handed to it as userdata; with a gate, a delivery
// waits until the test opens it.
class Recorder {
public:
    // Always answers 1, the value Add returns; when the gate is closed, the call blocks inside
    // Add.
    static int Callback(int signal, int profile, int id, void* data, void* userdata)
    {
        return static_cast<Recorder*>(userdata)->Add(Delivery{signal, profile, id, data, std::this_thread::get_id()});
    }

    // Unregisters itself on its first signal.
    static int Once(int signal, int profile, int id, void* data, void* userdata)
    {
        // Removes its own pair from inside the delivery before recording it; the 0 shows that
        // removal works while the notification thread is calling this very pair.
        EXPECT_EQ(TVServiceAPI::UnregisterSignalCallback(Once, userdata), 0);
        return Callback(signal, profile, id, data, userdata);
    }

    std::vector<Delivery> Deliveries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries;
    }

    void CloseGate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bGateOpen = false;
    }
    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bGateOpen = true;
        m_cond.notify_all();
    }
    // Waits up to 10 s for any delivery to enter Add, and returns false on timeout; m_bEntered is
    // set once and never cleared, so this only shows that a first entry happened.
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(10), [this] { return m_bEntered; });
    }

private:
    // Marks entry and wakes WaitEntered before blocking on the gate; while the gate stays closed,
    // the notification thread is held inside this callback, which is what the queue test depends
    // on.
    int Add(const Delivery& d)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bEntered = true;
        m_cond.notify_all();
        m_cond.wait(lock, [this] { return m_bGateOpen; });
        m_deliveries.push_back(d);
        return 1;
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    // Open by default, so tests that never close the gate get their deliveries at once.
    bool m_bGateOpen = true;
    bool m_bEntered = false;
    std::vector<Delivery> m_deliveries;
};

// Registrations outlive Reset, so each test removes its own.
class TvServiceSignalsTest : public velttest::TvTest {
protected:
    // Both gates are opened first, so no delivery is left blocked, and then both callbacks are
    // unregistered for each recorder; the results are ignored because a given pair may not be
    // registered.
    void TearDown() override
    {
        for (Recorder* r : {&m_first, &m_second}) {
            r->OpenGate();
            TVServiceAPI::UnregisterSignalCallback(Recorder::Callback, r);
            TVServiceAPI::UnregisterSignalCallback(Recorder::Once, r);
        }
        TvTest::TearDown();
    }

    int SignalCallbacks() { return Observe("tv_service")["signal_callbacks"].asInt(); }

    Recorder m_first, m_second;
};

TEST_F(TvServiceSignalsTest, EachPairGetsTheSignalOnceOnTheNotificationThread)
{
    EXPECT_EQ(TVServiceAPI::RegisterSignalCallback(Recorder::Callback, &m_first), 0);
    EXPECT_EQ(TVServiceAPI::RegisterSignalCallback(Recorder::Callback, &m_first), 0);  // kept once
    EXPECT_EQ(TVServiceAPI::RegisterSignalCallback(Recorder::Callback, &m_second), 0);
    // Two entries, since the repeated pair for m_first is kept once.
    EXPECT_EQ(SignalCallbacks(), 2);

    // Emits the search-done signal to every registered pair through the notification queue.
    veltemu::FinishChannelSearch();
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    for (Recorder* r : {&m_first, &m_second}) {
        const std::vector<Delivery> got = r->Deliveries();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].signal, SIGNAL_SEARCH_CHANNEL_DONE);
        EXPECT_EQ(got[0].profile, PROFILE_MAIN);
        EXPECT_EQ(got[0].id, 0);
        EXPECT_EQ(got[0].data, nullptr);
        EXPECT_NE(got[0].thread, std::this_thread::get_id());
    }

    EXPECT_EQ(TVServiceAPI::UnregisterSignalCallback(Recorder::Callback, &m_first), 0);
    EXPECT_EQ(TVServiceAPI::UnregisterSignalCallback(Recorder::Callback, &m_first), -1);
    EXPECT_EQ(TVServiceAPI::UnregisterSignalCallback(Recorder::Callback, nullptr), -1);  // another pair
    veltemu::EmitTVServiceSignal(17);
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(m_first.Deliveries().size(), 1u);
    ASSERT_EQ(m_second.Deliveries().size(), 2u);
    EXPECT_EQ(m_second.Deliveries()[1].signal, 17);

    // The recording lists signals in emission order, each with the number of callbacks it reached:
    // 2 before m_first left and 1 after.
    EXPECT_EQ(Observe("tv_service_signals"),
              ParseJson(R"([{"signal": 18, "callbacks": 2}, {"signal": 17, "callbacks": 1}])"));
    veltemu::Reset();
    EXPECT_TRUE(Observe("tv_service_signals").empty());
    EXPECT_EQ(SignalCallbacks(), 1);  // registrations belong to the library, not to the profile
}

TEST_F(TvServiceSignalsTest, DeliveryIsQueuedAndIdleWaitsForIt)
{
    // The first callback holds the notification thread; the second waits its turn.
    ASSERT_EQ(TVServiceAPI::RegisterSignalCallback(Recorder::Callback, &m_first), 0);
    ASSERT_EQ(TVServiceAPI::RegisterSignalCallback(Recorder::Callback, &m_second), 0);
    // m_first will hold the notification thread inside its callback, with m_second's delivery
    // queued behind it.
    m_first.CloseGate();
    veltemu::FinishChannelSearch();  // returns while the delivery is held
    ASSERT_TRUE(m_first.WaitEntered());
    // A 50 ms idle wait must fail, because a delivery is still in progress.
    EXPECT_FALSE(veltemu::WaitNotificationsIdle(50));

    // Removed before its turn: skipped.
    EXPECT_EQ(TVServiceAPI::UnregisterSignalCallback(Recorder::Callback, &m_second), 0);
    m_first.OpenGate();
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(m_first.Deliveries().size(), 1u);
    EXPECT_TRUE(m_second.Deliveries().empty());
}

TEST_F(TvServiceSignalsTest, CallbackMayUnregisterItself)
{
    ASSERT_EQ(TVServiceAPI::RegisterSignalCallback(Recorder::Once, &m_first), 0);
    veltemu::FinishChannelSearch();
    // The second search finds no callback, because Once removed itself during the first.
    veltemu::FinishChannelSearch();
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(m_first.Deliveries().size(), 1u);
    EXPECT_EQ(SignalCallbacks(), 0);
}

TEST_F(TvServiceSignalsTest, InjectedFailuresChangeNothing)
{
    // A null callback is refused with -1 and adds no registration.
    EXPECT_EQ(TVServiceAPI::RegisterSignalCallback(nullptr, &m_first), -1);
    ASSERT_EQ(TVServiceAPI::RegisterSignalCallback(Recorder::Callback, &m_first), 0);
    const struct {
        const char* name;
        int (*call)(TVServiceSignalCallback, void*);
        void* userdata;
    } cases[] = {
        {"RegisterSignalCallback", TVServiceAPI::RegisterSignalCallback, &m_second},
        {"UnregisterSignalCallback", TVServiceAPI::UnregisterSignalCallback, &m_first},
    };
    for (const auto& c : cases) {
        Json::Value failures;
        failures["failures"][c.name] = -9;
        Merge(failures);
        EXPECT_EQ(c.call(Recorder::Callback, c.userdata), -9) << c.name;
        // Still 1: the failed register added nothing for m_second, and the failed unregister kept
        // m_first.
        EXPECT_EQ(SignalCallbacks(), 1) << c.name;
        veltemu::Reset();
    }
}

}  // namespace
