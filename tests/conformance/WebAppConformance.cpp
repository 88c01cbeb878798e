// was.h: application records, run titles, launches and updates whose
// progress comes back on the manager's threads, never inside the call.
#include <gtest/gtest.h>
#include <was.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ConformanceSupport.h"
#include "PlatformAdapter.h"

namespace veltconformance {
namespace {

// Packs progress and result into one int as progress * 1000 + result, so progress 100 with result
// 0 gives 100000, and nValue / 1000 recovers the progress while result stays below 1000. A null
// appId is stored as empty text. userData must point to a CallbackRecord.
void Record(const char* appId, was_notify_event_e type, int progress, int result, void* userData)
{
    static_cast<CallbackRecord*>(userData)->Add(type, progress * 1000 + result, appId != nullptr ? appId : "");
}

TEST(WebApps, RecordsOfInstalledApplicationsOnly)
{
    const ConformanceState& state = State();
    was_app_info_s info;
    // Filled with 0x5a so that a later check can tell whether the call wrote into the record.
    std::memset(&info, 0x5a, sizeof(info));
    ASSERT_EQ(was_get_app_info(state.strWebAppId.c_str(), &info), WAS_ERROR_NONE);
    EXPECT_EQ(std::string(info.app_id), state.strWebAppId);
    EXPECT_EQ(std::string(info.app_runtitle), state.strWebAppRunTitle);

    std::memset(&info, 0x5a, sizeof(info));
    EXPECT_LT(was_get_app_info(state.strMissingWebAppId.c_str(), &info), 0);
    // A refused lookup must leave the caller's record as it was, so its first byte is still the
    // fill value.
    EXPECT_EQ(static_cast<unsigned char>(info.app_id[0]), 0x5a) << "the record of a missing application was touched";

    char* appId = nullptr;
    ASSERT_EQ(was_get_appid_by_runtitle(state.strWebAppRunTitle.c_str(), &appId), WAS_ERROR_NONE);
    ASSERT_NE(appId, nullptr);
    EXPECT_EQ(std::string(appId), state.strWebAppId);
    // The test releases the id with std::free, so it expects the library to allocate it in a way
    // free can release.
    std::free(appId);
    appId = nullptr;
    EXPECT_LT(was_get_appid_by_runtitle("no such run title, velt conformance", &appId), 0);
}

TEST(WebApps, LaunchReportsOnceOnTheManagersThread)
{
    const ConformanceState& state = State();
    static CallbackRecord missing;  // live on: a faulty manager may call late
    EXPECT_LT(was_launch_webapp(state.strMissingWebAppId.c_str(), "", "velt.conformance", Record, &missing), 0);

    // Static for the same reason as the other record: callbacks may come after the test body has
    // returned.
    static CallbackRecord launch;
    // CallStarts and CallReturned bracket the call; the bInsideCall check on the first arrival
    // relies on this bracket.
    launch.CallStarts();
    ASSERT_EQ(was_launch_webapp(state.strWebAppId.c_str(), "", "velt.conformance", Record, &launch),
              WAS_ERROR_NONE);
    launch.CallReturned();
    ASSERT_TRUE(launch.WaitFor(1)) << "no WAS_EVENT_LAUNCH";
    const Arrival first = launch.Arrivals().front();
    EXPECT_FALSE(first.bInsideCall) << "called back inside was_launch_webapp";
    EXPECT_NE(first.thread, std::this_thread::get_id());
    EXPECT_EQ(first.nType, WAS_EVENT_LAUNCH);
    EXPECT_EQ(first.nValue, 100 * 1000);  // progress 100, result 0
    EXPECT_EQ(first.strText, state.strWebAppId);
    // Checked only after the accepted launch has reported, which gives a late callback for the
    // refused launch time to show up.
    EXPECT_TRUE(missing.Arrivals().empty()) << "a refused launch called back";
}

// STARTED (0), PROGRESS (1..99, increasing), then exactly one COMPLETED (100).
TEST(WebApps, UpdateReportsStartedProgressCompleted)
{
    // Zeroed first, so copying at most sizeof(app_id) - 1 bytes always leaves a terminating zero,
    // even for an id as long as the field.
    was_app_id_s app;
    std::memset(&app, 0, sizeof(app));
    app.type = WAS_APP_ID_TYPE_APP_ID;
    std::strncpy(app.app_id, State().strWebAppId.c_str(), sizeof(app.app_id) - 1);
    static CallbackRecord update;
    update.CallStarts();
    // Only a negative result counts as refusal here.
    ASSERT_GE(was_update_webapp(app, Record, &update), 0);
    update.CallReturned();
    // Waits for COMPLETED as the last arrival rather than for a count, because the number of
    // PROGRESS events is not fixed.
    ASSERT_TRUE(update.WaitUntil([](const std::vector<Arrival>& seen) {
        return !seen.empty() && seen.back().nType == WAS_EVENT_UPDATE_COMPLETED;
    })) << "no WAS_EVENT_UPDATE_COMPLETED";

    const std::vector<Arrival> seen = update.Arrivals();
    EXPECT_EQ(seen.front().nType, WAS_EVENT_UPDATE_STARTED);
    EXPECT_EQ(seen.front().nValue / 1000, 0);
    int lastProgress = 0;
    // Visits every arrival between the first and the last one; with only STARTED and COMPLETED it
    // runs zero times. Progress must rise strictly and stay below 100: 10, 40, 70 passes, while
    // 40, 40 fails.
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].nType, WAS_EVENT_UPDATE_PROGRESS);
        const int progress = seen[i].nValue / 1000;
        EXPECT_GT(progress, lastProgress);
        EXPECT_LT(progress, 100);
        lastProgress = progress;
    }
    EXPECT_EQ(seen.back().nValue, 100 * 1000) << "COMPLETED with progress 100 and result 0";
    for (const Arrival& arrival : seen) {
        EXPECT_FALSE(arrival.bInsideCall);
        EXPECT_NE(arrival.thread, std::this_thread::get_id());
    }
    was_app_info_s info;
    ASSERT_EQ(was_get_app_info(State().strWebAppId.c_str(), &info), WAS_ERROR_NONE);
    // After the update the record must no longer ask for one; the virtual TV profile starts it
    // with is_need_update set to 1.
    EXPECT_EQ(info.is_need_update, 0);
    EXPECT_EQ(info.is_updated, 1);
}

}  // namespace
}  // namespace veltconformance
