// Profiles: load over the default, validation that names the member, merge,
// observation names.
#include "TvTestSupport.h"

#include <VirtualTV.h>
#include <aul.h>
#include <system_info.h>
#include <vconf.h>

#include <cstdlib>
#include <fstream>

namespace {

class ProfileTest : public velttest::TvTest {};

TEST_F(ProfileTest, DefaultProfileIsValid)
{
    // The default profile's root is replaced by the test's Root before loading, so the load
    // validates without touching any other folder.
    Json::Value profile = veltemu::DefaultProfile();
    profile["paths"]["root"] = Root();
    std::string error;
    EXPECT_TRUE(veltemu::LoadProfile(profile, &error)) << error;
    // The observed settings equal those of an untouched DefaultProfile(), so loading neither adds
    // to them nor changes them.
    EXPECT_EQ(Observe("profile")["settings"], veltemu::DefaultProfile()["settings"]);
}

TEST_F(ProfileTest, ProfileIsLaidOverTheDefault)
{
    // Objects merge key by key into the default, while the running array replaces the default list
    // outright.
    LoadProfile(velttest::ParseJson(R"({
        "system_info": {"string": {"292": "QN65Q80"}},
        "launcher": {"running": [{"appid": "org.example.only", "pid": 77, "status": 2}]}})"));
    char* value = nullptr;
    ASSERT_EQ(system_info_get_value_string(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, &value), 0);
    EXPECT_STREQ(value, "QN65Q80");
    free(value);
    // This key is not in the override, yet it still answers from the default.
    ASSERT_EQ(system_info_get_value_string(SYSTEM_INFO_KEY_MODEL_SERIES_INFO, &value), 0);  // kept
    free(value);
    Json::Value running = Observe("running");  // arrays are replaced
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0]["appid"], "org.example.only");
    // The entry gives no pkg_name, and the recorded pkg_name equals its appid.
    EXPECT_EQ(running[0]["pkg_name"], "org.example.only");
}

TEST_F(ProfileTest, EmptyBaseStartsFromNothing)
{
    // With base set to empty, the defaults are dropped, so only this one setting exists.
    LoadProfile(velttest::ParseJson(R"({"base": "empty", "settings": {"db/t/only": 1}})"));
    EXPECT_EQ(vconf_get_str("db/menu_widget/language"), nullptr);
    char* value = nullptr;
    EXPECT_EQ(system_info_get_value_string(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, &value),
              SYSTEM_INFO_ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(Observe("running").empty());
    EXPECT_EQ(Observe("settings").size(), 1u);
}

TEST_F(ProfileTest, BadProfilesAreRefusedNamingTheMember)
{
    // Each case pairs a profile with the start of the error it must produce. Some expected texts
    // stop early, because only the prefix is compared.
    const struct {
        const char* profile;
        const char* error;
    } cases[] = {
        {R"([])", "profile: expected an object"},
        {R"({"colour": 1})", "colour: unknown member"},
        {R"({"base": "blank"})", "base: "},
        {R"({"paths": {"root": 5}})", "paths.root: expected a string"},
        {R"({"paths": {"root": "relative/dir"}})", "paths.root: expected an absolute folder"},
        {R"({"paths": {"home": "/x"}})", "paths.home: unknown member"},
        {R"({"settings": 5})", "settings: expected an object"},
        {R"({"settings": {"db/x/y": [1]}})", "settings.db/x/y: expected"},
        {R"({"settings": {"db/x/y": {}}})", "settings.db/x/y: expected"},
        {R"({"settings": {"db/x/y": 3000000000}})", "settings.db/x/y: expected an integer from"},
        {R"({"system_info": {"strings": {}}})", "system_info.strings: unknown member"},
        {R"({"system_info": {"string": {"abc": "x"}}})", "system_info.string.abc: expected a decimal key"},
        {R"({"system_info": {"int": {"10": "x"}}})", "system_info.int.10: expected an integer"},
        {R"({"system_info": {"int": {"10": 1.0}}})", "system_info.int.10: expected an integer"},
        {R"({"system_info": {"bool": {"10": 1}}})", "system_info.bool.10: expected true or false"},
        {R"({"system_info": {"custom_string": {"com.zelmora/x": 5}}})",
         "system_info.custom_string.com.zelmora/x: expected a string or null"},
        {R"({"system_settings": {"custom_string": {}}})", "system_settings.custom_string: unknown member"},
        {R"({"launcher": {"running": {}}})", "launcher.running: expected an array"},
        {R"({"launcher": {"running": [{"appid": "a", "pid": 1}, {"appid": "b", "pid": "2"}]}})",
         "launcher.running[1].pid: expected an integer"},
        {R"({"launcher": {"running": [{"appid": "a", "pid": 1, "state": 2}]}})",
         "launcher.running[0].state: unknown member"},
        {R"({"launcher": {"running": [{"pid": 1}]}})", "launcher.running[0].appid: missing"},
        {R"({"launcher": {"running": [{"appid": "a", "pid": 1}, {"appid": "b", "pid": 1}]}})",
         "launcher.running[1].pid: duplicate process id"},
        {R"({"launcher": {"running": [{"appid": "a", "pid": 1, "status": 12}]}})",
         "launcher.running[0].status: expected an integer from 0 to 9"},
        {R"({"launcher": {"next_pid": 0}})", "launcher.next_pid: expected an integer from 1"},
        {R"({"failures": {"vconf_get_everything": -1}})",
         "failures.vconf_get_everything: unknown platform function"},
        {R"({"failures": {"vconf_get_int": "x"}})", "failures.vconf_get_int: expected an integer"},
        {R"({"log": {"recent_lines": -1}})", "log.recent_lines: expected an integer from 0"},
        {R"({"log": {"recent_lines": 10.0}})", "log.recent_lines: expected an integer"},
        {R"({"signin": {"state": 1}})", "signin.state: unknown member"},
        {R"({"signin": {"auth_token": 5}})", "signin.auth_token: expected a string"},
        {R"({"comss": {"tags": {"api": 1}}})", "comss.tags.api: expected a string"},
        {R"({"content_server_client": {"tuner": {}}})", "content_server_client.tuner: unknown member"},
        {R"({"content_server_client": {"remote_content": {"available": 1}}})",
         "content_server_client.remote_content.available: expected true or false"},
        {R"({"content_server_client": {"remote_content": {"version": 5}}})",
         "content_server_client.remote_content.version: expected a string or null"},
        {R"({"content_server_client": {"virtual_channels": {"deep_link": null}}})",
         "content_server_client.virtual_channels.deep_link: expected true or false"},
        {R"({"content_server_client": {"match_finder": {"program_ids": {"P": -1}}}})",
         "content_server_client.match_finder.program_ids.P: expected a service id"},
        {R"({"content_server": {"enabled": "yes"}})", "content_server.enabled: expected true or false"},
        {R"({"content_server": {"routes": [{"path": "x"}]}})",
         "content_server.routes[0].path: expected a path starting with"},
        {R"({"operator_box": {"port": 4001}})", "operator_box.port: unknown member"},
        {R"({"operator_box": {"enabled": 1}})", "operator_box.enabled: expected true or false"},
        {R"({"tv_service": {"channels": []}})", "tv_service.channels: unknown member"},
        {R"({"tv_service": {"source_state": 2}})", "tv_service.source_state: expected an integer from -1 to 1"},
        {R"({"tv_service": {"current_source": 32}})", "tv_service.current_source: expected an integer from 0"},
        {R"({"tv_service": {"current_service": -1}})", "tv_service.current_service: expected a service id"},
        {R"({"tv_service": {"tv_mode": {"antenna_mode": "1"}}})",
         "tv_service.tv_mode.antenna_mode: expected an integer"},
        {R"({"tv_service": {"services": {}}})", "tv_service.services: expected an array"},
        {R"({"tv_service": {"services": [{"12": 1}, {"122": 1}]}})", "tv_service.services[1].122: expected a tag"},
        {R"({"tv_service": {"services": [{"012": 1}]}})", "tv_service.services[0].012: expected a tag"},
        {R"({"tv_service": {"services": [{"13": -7}]}})", "tv_service.services[0].13: expected an integer from 0"},
        {R"({"tv_service": {"services": [{"13": 7.0}]}})", "tv_service.services[0].13: expected an integer from 0"},
        {R"({"tv_service": {"services": [{"16": {"ucs2": "\ud83d\udcfa"}}]}})",
         "tv_service.services[0].16.ucs2: not UTF-8 text that UCS-2 can hold"},
        {R"({"tv_service": {"services": [{"16": {"bytes_hex": "d8x0"}}]}})",
         "tv_service.services[0].16.bytes_hex: expected pairs of hexadecimal digits"},
        {R"({"tv_service": {"services": [{"16": {"utf16": "x"}}]}})", "tv_service.services[0].16: expected"},
    };
    // The marker is written before the bad loads, so the checks after the loop can prove that a
    // refused load changed nothing.
    ASSERT_EQ(vconf_set_int("db/t/marker", 7), VCONF_OK);
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(veltemu::LoadProfile(velttest::ParseJson(c.profile), &error)) << c.profile;
        // rfind(prefix, 0) == 0 means the error begins with the expected text; the member path is
        // always the leading part.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.profile << " gave: " << error;
    }
    int marker = 0;
    EXPECT_EQ(vconf_get_int("db/t/marker", &marker), VCONF_OK);  // nothing changed
    EXPECT_EQ(marker, 7);
    // The root of the profile loaded by the fixture is still in place after every refusal.
    EXPECT_EQ(Observe("paths")["root"], Root());
}

TEST_F(ProfileTest, BadMergeChangesNothing)
{
    std::string error;
    // A merge is checked whole before anything is applied, so the valid settings member is not
    // applied either.
    EXPECT_FALSE(veltemu::MergeProfile(
        velttest::ParseJson(R"({"settings": {"db/t/ok": 1}, "colour": 2})"), &error));
    EXPECT_EQ(error, "colour: unknown member");
    EXPECT_FALSE(Observe("settings").isMember("db/t/ok"));
    // base is accepted only when loading, so a merge that carries it is refused.
    EXPECT_FALSE(veltemu::MergeProfile(velttest::ParseJson(R"({"base": "empty"})"), &error));
    EXPECT_EQ(error.rfind("base: ", 0), 0u);
}

TEST_F(ProfileTest, LoadsFromFile)
{
    const std::string path = Root() + "/profile.json";
    // The file carries the test's Root so that loading it stays inside the test folder.
    std::ofstream(path) << R"({"paths": {"root": ")" << Root() << R"("}, "settings": {"db/t/f": 3}})";
    std::string error;
    ASSERT_TRUE(veltemu::LoadProfileFile(path, &error)) << error;
    int value = 0;
    EXPECT_EQ(vconf_get_int("db/t/f", &value), VCONF_OK);
    EXPECT_EQ(value, 3);

    std::ofstream(path, std::ios::trunc) << "{not json";
    EXPECT_FALSE(veltemu::LoadProfileFile(path, &error));
    // A file that does not parse gives an error that names its path.
    EXPECT_NE(error.find(path), std::string::npos);
    // A file that does not exist is refused too.
    EXPECT_FALSE(veltemu::LoadProfileFile(Root() + "/missing.json", &error));
}

TEST_F(ProfileTest, EveryObservableNameAnswers)
{
    // Each name that ObservableNames lists must be answerable through Observe; an unknown name
    // returns false.
    for (const std::string& name : veltemu::ObservableNames()) {
        Json::Value value;
        EXPECT_TRUE(veltemu::Observe(name, &value)) << name;
    }
    Json::Value value;
    EXPECT_FALSE(veltemu::Observe("no-such-thing", &value));
}

TEST_F(ProfileTest, ResetReturnsToTheLoadedProfileAndClearsRecordings)
{
    LoadProfile(velttest::ParseJson(R"({"settings": {"db/t/r": 1}})"));
    // The merge changes db/t/r and adds a failure, while the launch and the write after it add
    // recordings, so Reset has each kind of change to undo.
    Merge(velttest::ParseJson(R"({"settings": {"db/t/r": 2}, "failures": {"screensaver_reset": -1}})"));
    ASSERT_GT(aul_launch_app("org.example.app", nullptr), 0);
    vconf_set_int("db/t/w", 1);

    veltemu::Reset();
    int value = 0;
    // Reset returns to the loaded profile, so the merged value 2 is gone and 1 comes back.
    EXPECT_EQ(vconf_get_int("db/t/r", &value), VCONF_OK);
    EXPECT_EQ(value, 1);
    // A key written after the load no longer exists once Reset runs.
    EXPECT_EQ(vconf_get_int("db/t/w", &value), VCONF_ERROR);
    EXPECT_TRUE(Observe("launches").empty());
    EXPECT_TRUE(Observe("settings_writes").empty());
    EXPECT_TRUE(Observe("failures")["active"].empty());
    // The launched app is no longer running, because Reset restores the running list from the
    // profile.
    EXPECT_EQ(aul_app_get_status("org.example.app"), -1);
}

}  // namespace
