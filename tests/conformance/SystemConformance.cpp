// The small services: system information and settings (heap copies), platform
// paths (a buffer per thread), power, screen saver, multi-brand remote,
// policy tags, and the log, which every library thread writes at once.
#include <comss.h>
#include <device_power.h>
#include <dlog.h>
#include <gtest/gtest.h>
#include <mbr.h>
#include <platform_components.h>
#include <screensaver.h>
#include <system_info.h>
#include <system_settings.h>
#include <tzplatform_config.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ConformanceSupport.h"
#include "PlatformAdapter.h"

namespace veltconformance {
namespace {

// The library lets only platform components write the settings it relies on
// for security: the answer must tell them from applications, and a question it
// cannot answer must say so rather than answer "component".
TEST(PlatformComponents, ComponentsAreToldFromApplications)
{
    int nComponent = -1;
    ASSERT_EQ(platform_components_is_component(State().strComponentId.c_str(), &nComponent),
              PLATFORM_COMPONENTS_ERROR_NONE);
    EXPECT_EQ(nComponent, 1);
    nComponent = -1;
    ASSERT_EQ(platform_components_is_component(State().strApplicationId.c_str(), &nComponent),
              PLATFORM_COMPONENTS_ERROR_NONE);
    EXPECT_EQ(nComponent, 0);
    nComponent = -1;
    EXPECT_LT(platform_components_is_component(nullptr, &nComponent), 0);
    EXPECT_LT(platform_components_is_component(State().strComponentId.c_str(), nullptr), 0);
}

TEST(SystemInformation, StringsAreHeapCopiesAndMissingOutputsAreRefused)
{
    char* value = nullptr;
    ASSERT_EQ(system_info_get_value_string(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, &value), SYSTEM_INFO_ERROR_NONE);
    ASSERT_NE(value, nullptr) << "the product code";
    EXPECT_GT(std::string(value).size(), 0u);
    std::free(value);
    EXPECT_NE(system_info_get_value_string(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, nullptr), SYSTEM_INFO_ERROR_NONE);

    value = nullptr;
    ASSERT_EQ(system_settings_get_value_string(SYSTEM_SETTINGS_KEY_DUID, &value), SYSTEM_SETTINGS_ERROR_NONE);
    ASSERT_NE(value, nullptr) << "the device id";
    std::free(value);
    EXPECT_NE(system_settings_get_value_string(SYSTEM_SETTINGS_KEY_DUID, nullptr), SYSTEM_SETTINGS_ERROR_NONE);
}

// The answer lives in a buffer of the calling thread until that thread's next
// call: another thread's calls leave it alone.
TEST(PlatformPaths, EachThreadKeepsItsAnswer)
{
    const char* mine = tzplatform_mkpath(TZ_SYS_ROOT, "opt/usr/apps/velt-conformance.xml");
    ASSERT_NE(mine, nullptr);
    const std::string kept = mine;
    EXPECT_NE(kept.find("opt/usr/apps/velt-conformance.xml"), std::string::npos) << kept;
    std::thread other([] {
        for (int i = 0; i < 100; ++i) {
            EXPECT_NE(tzplatform_mkpath(TZ_USER_HOME, "apps_rw/other-thread-path-that-is-longer"), nullptr);
        }
    });
    other.join();
    EXPECT_EQ(std::string(mine), kept);
    EXPECT_EQ(tzplatform_mkpath(static_cast<tzplatform_variable>(9999), "x"), nullptr);
}

TEST(SmallServices, AnswerAsTheirHeadersSay)
{
    EXPECT_EQ(device_power_set_state(POWER_STATE_PICTURE_OFF, 0), DEVICE_ERROR_NONE);
    EXPECT_EQ(device_power_set_state(POWER_STATE_NORMAL, 0), DEVICE_ERROR_NONE);
    EXPECT_EQ(screensaver_reset(), SCREENSAVER_ERROR_NONE);
    const int sent = mbr_send_channel_number(7, 1);
    EXPECT_TRUE(sent == 0 || sent == 1) << sent;
    const int sentWithSource = mbr_send_channel_number_with_source_type(7, 1, 0);
    EXPECT_TRUE(sentWithSource == 0 || sentWithSource == 1) << sentWithSource;

    char* tag = nullptr;
    const int found = comss_get_target_group_tag_by_service("velt-conformance-service", &tag);
    if (found == COMSS_ERROR_NONE) {
        ASSERT_NE(tag, nullptr);
        std::free(tag);  // a heap copy
    } else {
        EXPECT_LT(found, 0);
    }
}

// Every library thread logs, often at the same moment, asking first whether
// the line is kept: each kept line answers the bytes written.
TEST(Log, ManyThreadsLogAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const bool kept = dlog_is_enabled(LOG_ID_MAIN, DLOG_INFO) != 0;
                const int written = __dlog_print(LOG_ID_MAIN, DLOG_INFO, "VELTCONF", "%s: %s(%d) > thread %d line %d\n",
                                                 "SystemConformance.cpp", "ManyThreadsLogAtOnce", __LINE__, t, i);
                if (kept) {
                    EXPECT_GT(written, 0);
                } else {
                    EXPECT_GE(written, 0);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace
}  // namespace veltconformance
