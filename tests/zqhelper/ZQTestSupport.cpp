#include "ZQTestSupport.h"

#include <glib.h>

#include <thread>

namespace velttest {
namespace {

// Channel 5-1 has an empty number; "abc" is no programme source id; id 1002
// appears twice, the second entry wins in the number map.
const char kChannels[] = R"({"channel_array": [
    {"str_channel_number": "4-1", "str_major": "4", "str_minor": "1", "str_program_source_id": "1001"},
    {"str_channel_number": "", "str_major": "5", "str_minor": "1", "str_program_source_id": "1002"},
    {"str_channel_number": "7-1", "str_major": "7", "str_minor": "1", "str_program_source_id": "abc"},
    "not a channel",
    {"str_channel_number": "9-1", "str_major": "9", "str_minor": "1", "str_program_source_id": "1002"}]})";

class MainLoopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_loop = g_main_loop_new(nullptr, FALSE);
        m_thread = std::thread([this] { g_main_loop_run(m_loop); });
    }
    void TearDown() override
    {
        // Quit from the loop itself: a quit before the thread has entered the
        // loop would be forgotten and the join would wait for ever.
        g_idle_add(
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        m_thread.join();
        g_main_loop_unref(m_loop);
    }

private:
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
};

::testing::Environment* const g_mainLoop = ::testing::AddGlobalTestEnvironment(new MainLoopEnvironment);

}  // namespace

Json::Value ZQProfile(const std::string& country, const std::string& ipControl, int source,
                      const std::string& deviceType)
{
    Json::Value profile(Json::objectValue);
    profile["system_settings"]["string"]["10036"] = country;
    profile["system_settings"]["string"]["10060"] = ipControl;
    profile["system_settings"]["string"]["10061"] = "";
    Json::Value& mso = profile["content_server_client"]["remote_content_mso"];
    mso["configuration"]["config"]["source"] = source;
    mso["configuration"]["config"]["strDeviceType"] = deviceType;
    mso["configuration"]["config"]["strHeadend"] = "HE-1";
    mso["configuration"]["config"]["str_additional_info_with_json_format"] = R"({"strLineUpID": "LU-9"})";
    mso["full_channel_list"] = ParseJson(kChannels);
    mso["tunable_channel_list"] = ParseJson(kChannels);
    return profile;
}

}  // namespace velttest
