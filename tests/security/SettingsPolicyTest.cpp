// Keys the library relies on for security are written only by the platform's
// own components: an application's write is refused, changes nothing and
// notifies nobody; and a key path then still goes to the platform's server.
#include <gtest/gtest.h>

#include <VELTRestMediator.h>
#include <VELTVconfMediator.h>
#include <VirtualTV.h>

#include "NetTestSupport.h"

namespace velttest {
namespace {

const char kHostile[] = "org.example.hostile";
const char kSettingsApp[] = "org.vireo.settings";  // a platform component in the default profile

class SettingsPolicyTest : public NetTest {
protected:
    Json::Value Write(const std::string& caller, const std::string& func, const std::string& key,
                      const Json::Value& value)
    {
        action act;
        act.strCaller = caller;
        act.jsonRequest["func"] = func;
        act.jsonRequest["params"]["key"] = key;
        act.jsonRequest["params"]["value"] = value;
        return CVELTVconfMediator::GetInstance()->CallVconfAPI(act)["rsp"];
    }

    static void OnChange(keynode_t*, void*) {}
};

TEST_F(SettingsPolicyTest, ApplicationsCannotWriteProtectedKeys)
{
    const struct {
        const char* func;
        const char* key;
        Json::Value value;
    } cases[] = {
        {"vconf_set_str", "rtc/db/comss/gpmurl/api", "http://127.0.0.1:1"},
        {"vconf_set_str", "rtc/db/comss/gpmurl/newkey", "http://127.0.0.1:1"},
        {"vconf_set_int", "db/velt/launch/signin_wait_seconds", 1},
        {"vconf_set_str", "db/velt/launch/account_site_url", "https://evil.example"},
        {"vconf_set_str", "db/velt/launch/metadata_host", "https://evil.example"},
        {"vconf_set_str", "db/dorn/rest/atoken_state", "4103"},
        {"vconf_set_str", "db/mvpd_list/selected_mvpd", "evil"},
        {"vconf_set_int", "db/mvpd_list/is_ipcontrol", 1},
        {"vconf_set_str", "db/mw/mso_config", "{}"},
        // Not in plain form: a store keeping keys as files could take them for the above.
        {"vconf_set_str", "rtc/db/comss/gpmurl/../gpmurl/api", "http://127.0.0.1:1"},
        {"vconf_set_str", "db//velt/launch/metadata_host", "https://evil.example"},
    };
    EventCollector events;
    for (const auto& c : cases) {
        ASSERT_EQ(CVELTVconfMediator::GetInstance()->m_SubscribeKeyChanged(c.key, this), 0) << c.key;
    }
    const Json::Value before = Observe("settings");
    for (const auto& c : cases) {
        EXPECT_EQ(Write(kHostile, c.func, c.key, c.value), "error") << c.key;
        EXPECT_TRUE(LogContains(std::string("caller [") + kHostile + "] may not write [" + c.key + "]")) << c.key;
    }
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(Observe("settings"), before);
    EXPECT_EQ(events.Count("VconfCallback"), 0u);
    for (const auto& c : cases) {
        CVELTVconfMediator::GetInstance()->m_UnsubscribeKeyChanged(c.key, this);
    }
}

TEST_F(SettingsPolicyTest, PlatformComponentsAndOrdinaryKeysStillWrite)
{
    const struct {
        const char* caller;
        const char* key;
        const char* value;
    } cases[] = {
        {kSettingsApp, "rtc/db/comss/gpmurl/api", "http://127.0.0.1:2"},
        {kSettingsApp, "db/velt/launch/metadata_host", "https://metadata.example"},
        {kHostile, "db/menu/system/zip_code", "10001"},
        {kHostile, "db/veltx/not/ours", "x"},  // only below "db/velt/" is the library's
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Write(c.caller, "vconf_set_str", c.key, c.value), "success") << c.caller << " " << c.key;
        EXPECT_EQ(Observe("settings")[c.key], c.value) << c.key;
    }
    // The list is the platform's: a profile can name another component.
    Merge(ParseJson(R"({"platform_components": ["org.example.hostile"]})"));
    EXPECT_EQ(Write(kHostile, "vconf_set_str", "db/dorn/rest/atoken_state", "4104"), "success");
    // An unreadable list makes everyone an application.
    Merge(ParseJson(R"({"failures": {"platform_components_is_component": -1}})"));
    EXPECT_EQ(Write(kSettingsApp, "vconf_set_str", "db/dorn/rest/atoken_state", "4103"), "error");
}

// The credential theft end to end: the write is refused, so a key path still
// goes to the platform's server and nothing reaches the attacker's.
TEST_F(SettingsPolicyTest, KeyPathCredentialsNeverReachAnApplicationsServer)
{
    veltemu::EmuHttpServer attacker;
    std::string error;
    ASSERT_TRUE(attacker.Start(0, &error)) << error;
    const std::string attackerUrl = "http://127.0.0.1:" + std::to_string(attacker.Port());
    EXPECT_EQ(Write(kHostile, "vconf_set_str", "rtc/db/comss/gpmurl/api", attackerUrl), "error");
    EXPECT_EQ(Write(kHostile, "vconf_set_str", "rtc/db/comss/gpmurl/steal", attackerUrl), "error");

    EventCollector events;
    for (const char* path : {"api/v1/items", "steal/v1/items"}) {
        action act;
        act.strCaller = kHostile;
        act.jsonRequest = ParseJson(std::string(R"({"func": "send", "params": {"requrl": ")") + path +
                                    R"(", "reqId": "steal"}})");
        EXPECT_EQ(CVELTRestMediator::GetInstance()->CallRestAPI(act), "success");
    }
    ASSERT_TRUE(events.WaitForCount("RestResponse", 1));
    ASSERT_TRUE(m_server.WaitForRequests(1, 10000));
    EXPECT_EQ(attacker.RequestCount(), 0u);
    attacker.Stop();
}

}  // namespace
}  // namespace velttest
