// System information and settings, failure injection, the launcher, bundles,
// the screensaver, the multi-brand remote, device power and platform paths.
#include "TvTestSupport.h"

#include <EmuPaths.h>
#include <VirtualTV.h>
#include <aul.h>
#include <bundle.h>
#include <device_power.h>
#include <mbr.h>
#include <screensaver.h>
#include <system_info.h>
#include <system_settings.h>
#include <tzplatform_config.h>
#include <vconf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class PlatformAreasTest : public velttest::TvTest {};

using BundlePtr = std::unique_ptr<bundle, int (*)(bundle*)>;

TEST_F(PlatformAreasTest, SystemTablesAnswerByKey)
{
    LoadProfile(velttest::ParseJson(R"({
        "system_info": {"string": {"505": null}, "int": {"9": 3},
                        "custom_string": {"com.zelmora/x": "y"}, "custom_bool": {"com.zelmora/b": true}},
        "system_settings": {"int": {"10056": 1}}})"));
    char* value = nullptr;
    // This profile leaves the product code alone, so the value comes from the default profile that
    // LoadProfile lays underneath; the caller owns the returned string and frees it.
    ASSERT_EQ(system_info_get_value_string(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, &value), 0);
    EXPECT_STREQ(value, "UN55TU7000FXZA");
    free(value);
    // The pointer is preset to a non-null value so that the check below proves the call itself
    // wrote nullptr. A null entry in the profile's string table answers success with no string.
    value = reinterpret_cast<char*>(1);
    EXPECT_EQ(system_info_get_value_string(SYSTEM_INFO_KEY_MODEL_SERIES_INFO, &value), 0);
    EXPECT_EQ(value, nullptr);  // success without a string
    // A key number that no table holds is refused as an invalid parameter, not answered with an
    // empty value.
    EXPECT_EQ(system_info_get_value_string(static_cast<system_info_key_e>(12345), &value),
              SYSTEM_INFO_ERROR_INVALID_PARAMETER);

    int number = 0;
    bool flag = false;
    // Keys are looked up by number, so a value cast to the key type answers from the profile's int
    // table just like a named key.
    EXPECT_EQ(system_info_get_value_int(static_cast<system_info_key_e>(9), &number), 0);
    EXPECT_EQ(number, 3);
    ASSERT_EQ(system_info_get_custom_string("com.zelmora/x", &value), 0);
    EXPECT_STREQ(value, "y");
    free(value);
    EXPECT_EQ(system_info_get_custom_bool("com.zelmora/b", &flag), 0);
    EXPECT_TRUE(flag);
    // The custom tables are typed separately, so a key set only as a bool is refused when asked
    // for as an int.
    EXPECT_EQ(system_info_get_custom_int("com.zelmora/b", &number), SYSTEM_INFO_ERROR_INVALID_PARAMETER);

    // The locale is not in this profile's system_settings section, so it comes from the default
    // profile.
    ASSERT_EQ(system_settings_get_value_string(SYSTEM_SETTINGS_KEY_LOCALE_LANGUAGE, &value), 0);
    EXPECT_STREQ(value, "en_US");
    free(value);
    EXPECT_EQ(system_settings_get_value_int(static_cast<system_settings_key_e>(10056), &number), 0);
    EXPECT_EQ(number, 1);
    // Key 1 is set in no bool table here, so the bool getter refuses it.
    EXPECT_EQ(system_settings_get_value_bool(static_cast<system_settings_key_e>(1), &flag),
              SYSTEM_SETTINGS_ERROR_INVALID_PARAMETER);
}

TEST_F(PlatformAreasTest, InjectedFailuresAnswerTheirCode)
{
    // Each member names a platform function and the code it must answer; a merge adds to the
    // loaded profile instead of replacing it.
    Merge(velttest::ParseJson(R"({"failures": {
        "vconf_get_int": -5, "vconf_get_str": 1, "vconf_set_int": -2,
        "system_info_get_value_string": -5, "aul_launch_app": -3,
        "screensaver_reset": -1, "tzplatform_mkpath": 1, "bundle_create": 1}})"));
    int value = 0;
    // The injected code wins even for a key that was never set, so the caller sees -5 and not a
    // not-found result.
    EXPECT_EQ(vconf_get_int("db/t/none", &value), -5);
    // For a getter that returns a string, an injected failure shows as nullptr, even though the
    // default profile holds this key.
    EXPECT_EQ(vconf_get_str("db/menu_widget/language"), nullptr);
    EXPECT_EQ(vconf_set_int("db/t/x", 1), -2);
    // The failed set above stored nothing, and the get is still failed, so this is the second hit
    // counted for vconf_get_int.
    EXPECT_EQ(vconf_get_int("db/t/x", &value), -5);
    char* text = nullptr;
    EXPECT_EQ(system_info_get_value_string(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, &text), -5);
    // On failure the out pointer is left null, so the caller has nothing to free.
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(aul_launch_app("org.example.app", nullptr), -3);
    EXPECT_EQ(screensaver_reset(), -1);
    EXPECT_EQ(tzplatform_mkpath(TZ_SYS_HOME, "x"), nullptr);
    EXPECT_EQ(bundle_create(), nullptr);

    Json::Value failures = Observe("failures");
    // Failed calls are still recorded. The launch shows its error, the settings write shows its
    // result, and the failed screensaver reset is not counted.
    EXPECT_EQ(failures["active"]["aul_launch_app"], -3);
    EXPECT_EQ(failures["hits"]["vconf_get_int"], 2);
    Json::Value launches = Observe("launches");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0]["error"], -3);
    EXPECT_EQ(Observe("settings_writes")[0]["result"], -2);
    EXPECT_EQ(Observe("screensaver")["resets"], 0);

    // Null takes a failure out of the table; only the null case is checked against the active list
    // below. With both changes in place the set and get succeed again.
    Merge(velttest::ParseJson(R"({"failures": {"vconf_get_int": null, "vconf_set_int": 0}})"));
    EXPECT_EQ(vconf_set_int("db/t/x", 1), VCONF_OK);
    // This get succeeds only because the set above now really stores the key.
    EXPECT_EQ(vconf_get_int("db/t/x", &value), VCONF_OK);
    EXPECT_FALSE(Observe("failures")["active"].isMember("vconf_get_int"));
}

// seen gathers every appid the walk visits; target is the appid that the callback terminates.
struct Walk {
    std::vector<std::string> seen;
    std::string target;
};

// The callback terminates only the target it is given and returns that termination's result. For
// every other app it just records the visit and returns 0.
int TerminateTarget(const aul_app_info* info, void* data)
{
    Walk* walk = static_cast<Walk*>(data);
    walk->seen.push_back(info->appid);
    return walk->target == info->appid ? aul_terminate_pid(info->pid) : 0;
}

TEST_F(PlatformAreasTest, LaunchesTakeTheFocusAndAreRecorded)
{
    // The deleter is bundle_free, so the bundle is released when args leaves scope, on every path.
    BundlePtr args(bundle_create(), bundle_free);
    ASSERT_EQ(bundle_add_str(args.get(), "mode", "deep"), BUNDLE_ERROR_NONE);
    const char* list[] = {"x", "y"};
    ASSERT_EQ(bundle_add_str_array(args.get(), "items", list, 2), BUNDLE_ERROR_NONE);

    // In the default profile the viewer starts with the focus.
    EXPECT_EQ(aul_app_get_status("org.vireo.tv-viewer"), STATUS_FOCUS);
    int pid = aul_launch_app("org.example.app", args.get());
    EXPECT_EQ(pid, 1200);  // next_pid of the default profile
    EXPECT_EQ(aul_app_get_status("org.example.app"), STATUS_FOCUS);
    EXPECT_EQ(aul_app_get_status("org.vireo.tv-viewer"), STATUS_BG);
    // Launching an app that already runs gives back its existing pid and moves the focus back to
    // it, so the app launched just before drops to the background.
    EXPECT_EQ(aul_launch_app("org.vireo.tv-viewer", nullptr), 634);  // running: its own pid
    EXPECT_EQ(aul_app_get_status("org.example.app"), STATUS_BG);
    // An empty appid is refused, but it is still recorded, as launches[2] shows.
    EXPECT_EQ(aul_launch_app("", nullptr), AUL_R_EINVAL);

    Json::Value launches = Observe("launches");
    ASSERT_EQ(launches.size(), 3u);
    // A recorded launch turns the bundle into JSON: string values stay strings and string arrays
    // become arrays, with the keys as they were added.
    EXPECT_EQ(launches[0], velttest::ParseJson(
        R"({"appid": "org.example.app", "bundle": {"mode": "deep", "items": ["x", "y"]}, "pid": 1200})"));
    // A launch with no bundle records null.
    EXPECT_TRUE(launches[1]["bundle"].isNull());
    EXPECT_EQ(launches[2]["error"], AUL_R_EINVAL);
}

TEST_F(PlatformAreasTest, WalkMayTerminateWhatItVisits)
{
    // Taken before the walk, this count is what the walk must visit even though it removes an app
    // partway through.
    const size_t running = Observe("running").size();
    Walk walk;
    walk.target = "org.vireo.homescreen";
    EXPECT_EQ(aul_app_get_running_app_info(TerminateTarget, &walk), AUL_R_OK);
    // The callback terminates the homescreen mid-walk, yet every app is still visited, because the
    // walk runs over a snapshot and not the live list.
    EXPECT_EQ(walk.seen.size(), running);  // the whole snapshot is walked
    // An app that is no longer running answers status -1.
    EXPECT_EQ(aul_app_get_status("org.vireo.homescreen"), -1);
    EXPECT_EQ(Observe("running").size(), running - 1);
    // Pid 512 was the homescreen's, and it is gone now, so terminating it again is refused.
    EXPECT_EQ(aul_terminate_pid(512), AUL_R_EINVAL);

    Json::Value terminations = Observe("terminations");
    // Both the successful and the refused termination are recorded, each with its result.
    ASSERT_EQ(terminations.size(), 2u);
    EXPECT_EQ(terminations[0], velttest::ParseJson(R"({"pid": 512, "appid": "org.vireo.homescreen", "result": 0})"));
    EXPECT_EQ(terminations[1]["result"], AUL_R_EINVAL);
    EXPECT_EQ(aul_app_get_running_app_info(nullptr, nullptr), AUL_R_EINVAL);
}

void CollectKeys(const char* key, const int type, const void* kv, void* data)
{
    auto* out = static_cast<std::vector<std::string>*>(data);
    std::string entry = key;
    if (type == BUNDLE_TYPE_STR) {
        entry += "=" + std::string(static_cast<const char*>(kv));
    } else {
        for (const char* const* s = static_cast<const char* const*>(kv); *s != nullptr; ++s) {
            entry += std::string("[") + *s + "]";
        }
    }
    out->push_back(entry);
}

TEST_F(PlatformAreasTest, BundlesKeepStringsAndArraysInOrder)
{
    BundlePtr b(bundle_create(), bundle_free);
    const char* items[] = {"one", "two", "three"};
    ASSERT_EQ(bundle_add_str_array(b.get(), "list", items, 3), BUNDLE_ERROR_NONE);
    int len = 0;
    const char** array = bundle_get_str_array(b.get(), "list", &len);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(len, 3);

    // Twenty more keys force the bundle to grow; the array pointer taken above must still be valid
    // and be the one returned afterwards.
    for (int i = 0; i < 20; ++i) {  // pointers into the bundle survive growth
        ASSERT_EQ(bundle_add_str(b.get(), ("k" + std::to_string(i)).c_str(), "v"), BUNDLE_ERROR_NONE);
    }
    EXPECT_EQ(bundle_get_str_array(b.get(), "list", &len), array);
    EXPECT_STREQ(array[2], "three");
    // The three-item array carries a nullptr after its last item, which CollectKeys relies on.
    EXPECT_EQ(array[3], nullptr);

    // A key that already exists is refused whatever type the new value has.
    EXPECT_EQ(bundle_add_str(b.get(), "list", "x"), BUNDLE_ERROR_KEY_EXISTS);
    EXPECT_EQ(bundle_add_str_array(b.get(), "k0", items, 1), BUNDLE_ERROR_KEY_EXISTS);
    EXPECT_EQ(bundle_get_type(b.get(), "list"), BUNDLE_TYPE_STR_ARRAY);
    EXPECT_EQ(bundle_get_type(b.get(), "k0"), BUNDLE_TYPE_STR);
    EXPECT_EQ(bundle_get_type(b.get(), "none"), BUNDLE_TYPE_NONE);
    // Twenty-one keys: list plus k0 to k19.
    EXPECT_EQ(bundle_get_count(b.get()), 21);
    char* str = nullptr;
    // Asking for an array key as a string is a type mismatch (invalid parameter), which is a
    // different error from an absent key.
    EXPECT_EQ(bundle_get_str(b.get(), "list", &str), BUNDLE_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(bundle_get_str(b.get(), "none", &str), BUNDLE_ERROR_KEY_NOT_AVAILABLE);
    EXPECT_EQ(bundle_get_str_array(b.get(), "k0", &len), nullptr);

    // Deleting k1 to k19 leaves only list and k0, so the walk below sees two entries.
    for (int i = 1; i < 20; ++i) {
        ASSERT_EQ(bundle_del(b.get(), ("k" + std::to_string(i)).c_str()), BUNDLE_ERROR_NONE);
    }
    EXPECT_EQ(bundle_del(b.get(), "k1"), BUNDLE_ERROR_KEY_NOT_AVAILABLE);
    std::vector<std::string> walked;
    bundle_foreach(b.get(), CollectKeys, &walked);
    // The walk follows insertion order, so list comes before k0.
    EXPECT_EQ(walked, (std::vector<std::string>{"list[one][two][three]", "k0=v"}));
    EXPECT_EQ(bundle_free(nullptr), BUNDLE_ERROR_INVALID_PARAMETER);
}

TEST_F(PlatformAreasTest, ScreensaverResetsAreCounted)
{
    // Each successful reset adds one to the count, and veltemu::Reset below clears it.
    EXPECT_EQ(screensaver_reset(), SCREENSAVER_ERROR_NONE);
    EXPECT_EQ(screensaver_reset(), SCREENSAVER_ERROR_NONE);
    EXPECT_EQ(Observe("screensaver")["resets"], 2);
    veltemu::Reset();
    EXPECT_EQ(Observe("screensaver")["resets"], 0);
}

TEST_F(PlatformAreasTest, RemoteChannelsAndPowerStatesAreRecorded)
{
    // On success the remote calls answer 1, not 0.
    EXPECT_EQ(mbr_send_channel_number(7, 1), 1);
    EXPECT_EQ(mbr_send_channel_number_with_source_type(502, 0, 3), 1);
    EXPECT_EQ(device_power_set_state(POWER_STATE_PICTURE_OFF, 1), DEVICE_ERROR_NONE);
    Merge(velttest::ParseJson(R"({"failures": {"mbr_send_channel_number": 0, "device_power_set_state": -3,
                                               "mbr_send_channel_number_with_source_type": -2}})"));
    EXPECT_EQ(mbr_send_channel_number_with_source_type(9, 1, 4), -2);
    EXPECT_EQ(device_power_set_state(POWER_STATE_NORMAL, 0), -3);

    // source_type appears only in calls made through the with_source_type variant, and a failure
    // member appears only when the result was injected.
    EXPECT_EQ(Observe("mbr_calls"), velttest::ParseJson(R"([
        {"major": 7, "minor": 1, "result": 1},
        {"major": 502, "minor": 0, "source_type": 3, "result": 1},
        {"major": 9, "minor": 1, "source_type": 4, "result": -2, "failure": -2}])"));
    EXPECT_EQ(Observe("power_states"), velttest::ParseJson(R"([
        {"state": 1, "force": 1, "result": 0},
        {"state": 0, "force": 0, "result": -3, "failure": -3}])"));
    // Reset empties both recordings.
    veltemu::Reset();
    EXPECT_TRUE(Observe("mbr_calls").empty());
    EXPECT_TRUE(Observe("power_states").empty());
}

TEST_F(PlatformAreasTest, PlatformPathsResolveUnderTheRoot)
{
    // Each platform variable maps to a folder under the test's Root, and the given path is joined
    // onto it.
    EXPECT_STREQ(tzplatform_mkpath(TZ_SYS_HOME, "a.txt"), (Root() + "/opt/usr/home/a.txt").c_str());
    EXPECT_STREQ(tzplatform_mkpath(TZ_SYS_RO_APP, "x/y"), (Root() + "/usr/apps/x/y").c_str());
    // A leading slash on the path is folded into the join, so the result has no double slash.
    EXPECT_STREQ(tzplatform_mkpath(TZ_SYS_RW_APP, "/lead"), (Root() + "/opt/usr/apps/lead").c_str());
    // A null path yields the variable's folder itself.
    EXPECT_STREQ(tzplatform_mkpath(TZ_USER_HOME, nullptr), (Root() + "/opt/usr/home/owner").c_str());
    // TZ_SYS_ROOT maps to Root, so a path relative to the real root lands at the same place that
    // ResolvePlatformPath gives below.
    EXPECT_STREQ(tzplatform_mkpath(TZ_SYS_ROOT, "opt/usr/apps/x.xml"), (Root() + "/opt/usr/apps/x.xml").c_str());
    // An unknown variable yields nullptr.
    EXPECT_EQ(tzplatform_mkpath(static_cast<tzplatform_variable>(7), "x"), nullptr);
    EXPECT_EQ(veltemu::ResolvePlatformPath("/opt/usr/apps/x.xml"), Root() + "/opt/usr/apps/x.xml");
}

}  // namespace

namespace {

class FilesSectionTest : public velttest::TvTest {
protected:
    // Returns the whole file under Root. A missing file opens as a failed stream, which yields an
    // empty string.
    std::string Read(const std::string& relative)
    {
        std::ifstream in(Root() + "/" + relative);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(FilesSectionTest, WritesUnderTheRootAndRemovesOnNull)
{
    // A string value is written as it stands; an object is written as compact JSON, as the second
    // check shows.
    Merge(velttest::ParseJson(R"({"files": {"a/b/text.txt": "plain", "a/list.json": {"data": [1]}}})"));
    EXPECT_EQ(Read("a/b/text.txt"), "plain");
    EXPECT_EQ(Read("a/list.json"), R"({"data":[1]})");
    // The root already holds a built-in file even though this profile names no such file.
    EXPECT_NE(Read("opt/usr/apps/dornapps/qix_root/Velt.xml").find("<Version>"), std::string::npos);  // built in

    // A null value deletes only that file; the other file written earlier stays.
    Merge(velttest::ParseJson(R"({"files": {"a/b/text.txt": null}})"));
    EXPECT_FALSE(std::filesystem::exists(Root() + "/a/b/text.txt"));
    EXPECT_EQ(Read("a/list.json"), R"({"data":[1]})");
}

TEST_F(FilesSectionTest, PathsMustStayInsideTheRoot)
{
    // The cases are a parent escape, an absolute path, an escape hidden inside a nested path, and
    // a section that is not an object. Each must be refused with an error that names files.
    for (const char* bad : {R"({"files": {"../escape.txt": "x"}})", R"({"files": {"/etc/x": "x"}})",
                            R"({"files": {"a/../../x": "x"}})", R"({"files": 5})"}) {
        std::string error;
        EXPECT_FALSE(veltemu::MergeProfile(velttest::ParseJson(bad), &error)) << bad;
        EXPECT_NE(error.find("files"), std::string::npos) << error;
    }
}

}  // namespace
