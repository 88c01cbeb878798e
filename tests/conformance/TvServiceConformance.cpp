// TVServiceAPI.h: proxies made and destroyed through the factory, the current
// source and TV mode, and signals sent on the middleware's own thread once
// per registration.
#include <TVServiceAPI.h>
#include <gtest/gtest.h>

#include "ConformanceSupport.h"
#include "PlatformAdapter.h"

namespace veltconformance {
namespace {

// Create and Destroy calls report success as 0, while the getters report success as a positive
// count, so each query is checked against its own convention and each proxy is destroyed before
// the next is made.
TEST(TvService, ProxiesAnswerTheCurrentSourceAndMode)
{
    ISourceControl* source = nullptr;
    ASSERT_EQ(TVServiceAPI::CreateSourceControl(PROFILE_MAIN, 0, source), 0);
    ASSERT_NE(source, nullptr);
    // The range check below includes SOURCE_TYPE_MAX itself, so it only proves that any written
    // value stays inside the enum; an untouched starting value would also pass.
    ESource current = SOURCE_TYPE_MAX;
    EXPECT_GT(source->GetCurrentSource(current), 0);
    EXPECT_GE(static_cast<int>(current), 0);
    EXPECT_LE(static_cast<int>(current), static_cast<int>(SOURCE_TYPE_MAX));
    ESourceState state = SOURCE_STATE_NONE;
    EXPECT_EQ(source->GetSourceState(state), 1);
    EXPECT_EQ(TVServiceAPI::DestroySourceControl(source), 0);

    IServiceNavigation* navigation = nullptr;
    ASSERT_EQ(TVServiceAPI::CreateServiceNavigation(PROFILE_MAIN, 0, navigation), 0);
    ASSERT_NE(navigation, nullptr);
    TSTvMode mode;
    EXPECT_GE(navigation->GetTvMode(mode), 1);
    EXPECT_EQ(TVServiceAPI::DestroyServiceNavigation(navigation), 0);

    IVideoControl* video = nullptr;
    ASSERT_EQ(TVServiceAPI::CreateVideoControl(PROFILE_MAIN, 0, video), 0);
    ASSERT_NE(video, nullptr);
    int size = -1;
    EXPECT_GE(video->GetPictureSize(size), 1);
    EXPECT_EQ(TVServiceAPI::DestroyVideoControl(video), 0);

    // The service proxy stays valid after Destroy.
    IService* service = nullptr;
    ASSERT_EQ(TVServiceAPI::CreateService(service), 0);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(TVServiceAPI::Destroy(), 0);
    // The criteria ask for the channel number only; the answer and the result code are ignored,
    // because only surviving the call after Destroy is tested.
    TCCriteriaHelper criteria;
    criteria.Fetch(SERVICE_DATA_CHANNEL_NUMBER);
    TCServiceData data;
    (void)service->FindService(criteria, data, 1);  // any answer, but no crash
}

// Global so that OnSignal, a plain function pointer with no capture, can reach it, and so that it
// outlives any signal delivered after the test.
CallbackRecord g_signals;

// Records the signal type with userData turned back into an int (31 here) as its value; profile,
// id and data are not used.
int OnSignal(int signal, int profile, int id, void* data, void* userData)
{
    g_signals.Add(signal, static_cast<int>(reinterpret_cast<intptr_t>(userData)), "");
    return 1;
}

TEST(TvService, SignalsComeOncePerRegistrationOnTheMiddlewaresThread)
{
    void* const userData = reinterpret_cast<void*>(31);
    ASSERT_EQ(TVServiceAPI::RegisterSignalCallback(OnSignal, userData), 0);
    ASSERT_EQ(TVServiceAPI::RegisterSignalCallback(OnSignal, userData), 0);  // kept once
    // Unregisters before skipping so that the callback does not stay registered into later tests.
    if (!Adapter().FinishChannelSearch()) {
        TVServiceAPI::UnregisterSignalCallback(OnSignal, userData);
        GTEST_SKIP() << "the adapter cannot end a channel search";
    }
    ASSERT_TRUE(g_signals.WaitFor(1)) << "no SIGNAL_SEARCH_CHANNEL_DONE";
    // A second search: its signal also tells that the first came once.
    ASSERT_TRUE(Adapter().FinishChannelSearch());
    // The total is counted only after the second search's signal has come; if the duplicate
    // registration had been kept, the extra copies would raise the count above 2.
    ASSERT_TRUE(g_signals.WaitFor(2));
    EXPECT_EQ(TVServiceAPI::UnregisterSignalCallback(OnSignal, userData), 0);

    const std::vector<Arrival> seen = g_signals.Arrivals();
    ASSERT_EQ(seen.size(), 2u) << "one signal per search and registration";
    EXPECT_EQ(seen[0].nType, SIGNAL_SEARCH_CHANNEL_DONE);
    EXPECT_EQ(seen[0].nValue, 31);
    // Only the first arrival's thread is compared: it must not be the thread of the test.
    EXPECT_NE(seen[0].thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace veltconformance
