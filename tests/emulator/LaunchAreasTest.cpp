// The platform areas of application launching: the web-application manager,
// the sign-in screens and identity query, application storage (statvfs) and
// the message catalogue.
#include "TvTestSupport.h"

#include <VirtualTV.h>
#include <aul.h>
#include <sso.h>
#include <tzplatform_config.h>
#include <was.h>

#include <libintl.h>
#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class LaunchAreasTest : public velttest::TvTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs before the merge, so the one-millisecond delays are added on top of
        // the state it prepares.
        TvTest::SetUp();
        // Quick answers: the tests wait on conditions, never on the clock.
        Merge(velttest::ParseJson(R"({"web_apps": {"delay_ms": 1}, "signin": {"delay_ms": 1}})"));
    }
};

// One notification as the web-application manager delivered it, with the id of the delivering
// thread, so a test can check that callbacks come from a thread other than its own.
struct WasEvent {
    std::string appId;
    int type;
    int progress;
    int result;
    std::thread::id thread;
};

// Collects notifications from whichever thread sends them; the mutex guards the vector because the
// callback appends to it while the test thread reads it.
struct WasEvents {
    std::mutex mutex;
    std::vector<WasEvent> events;

    // Matches the manager's notify callback signature, with data being the WasEvents given at
    // registration. A null appId is stored as an empty string, because a std::string cannot be
    // built from a null pointer.
    static void Callback(const char* appId, was_notify_event_e type, int progress, int result, void* data)
    {
        auto* self = static_cast<WasEvents*>(data);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->events.push_back({appId != nullptr ? appId : "", type, progress, result, std::this_thread::get_id()});
    }

    // Returns a snapshot taken under the lock, so the caller can scan the events while the
    // callback thread goes on appending.
    std::vector<WasEvent> Copy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    // Polls through velttest::WaitFor until any recorded event has the given type, copying the
    // whole vector on each poll, and returns what that wait returns.
    bool WaitFor(int type)
    {
        return velttest::WaitFor([&] {
            for (const WasEvent& e : Copy()) {
                if (e.type == type) {
                    return true;
                }
            }
            return false;
        });
    }
};

// The memset zeroes every field, and strncpy copies at most size-1 bytes. An id that is too long
// is therefore cut, and the last byte keeps the zero from memset, which ends the string.
was_app_id_s AppRef(const char* id)
{
    was_app_id_s app;
    std::memset(&app, 0, sizeof(app));
    app.type = WAS_APP_ID_TYPE_APP_ID;
    std::strncpy(app.app_id, id, sizeof(app.app_id) - 1);
    return app;
}

TEST_F(LaunchAreasTest, InstalledRecordRunTitleAndMetadata)
{
    was_app_info_s info;
    ASSERT_EQ(was_get_app_info("3201908019041", &info), WAS_ERROR_NONE);
    EXPECT_STREQ(info.app_id, "3201908019041");
    EXPECT_STREQ(info.app_title, "Night Cinema");
    EXPECT_STREQ(info.type, "webapp");  // the default of an omitted field
    EXPECT_EQ(info.app_age_limit, 18);
    EXPECT_EQ(info.is_need_login, 1);
    EXPECT_EQ(info.installState, 1);
    // An id absent from the installed set gives WAS_ERROR_NOT_INSTALLED rather than an empty
    // record.
    EXPECT_EQ(was_get_app_info("not.installed", &info), WAS_ERROR_NOT_INSTALLED);

    char* id = nullptr;
    // On success the lookup hands back an allocated string, which the caller releases with free.
    ASSERT_EQ(was_get_appid_by_runtitle("AmazonInstantVideo", &id), 0);
    EXPECT_STREQ(id, "3201910019365");
    free(id);
    // An unknown run title gives a negative return.
    EXPECT_LT(was_get_appid_by_runtitle("Nothing", &id), 0);

    // The key matches by its path whatever the metadata host.
    char* value = nullptr;
    ASSERT_EQ(was_get_metadata_key("https://any.host/tv/metadata/search.format", "3201504001965", &value), WAS_TRUE);
    EXPECT_STREQ(value, "page=%%CONTENT_ID%%&src=search");
    // A found value is an allocated copy that the caller must free.
    free(value);
    // Merging null under a metadata key keeps the key declared but strips its value.
    Merge(velttest::ParseJson(R"({"web_apps": {"installed": {"3201504001965": {"metadata": {"/tv/metadata/search.format": null}}}}})"));
    // The pointer is set to a non-null dummy first, so the null expectation below proves that the
    // call wrote nullptr and did not merely leave the pointer untouched.
    value = reinterpret_cast<char*>(1);
    EXPECT_EQ(was_get_metadata_key("http://h/tv/metadata/search.format", "3201504001965", &value), WAS_TRUE);
    EXPECT_EQ(value, nullptr);  // declared without a value
    // A path with no declared key gives WAS_FALSE.
    EXPECT_EQ(was_get_metadata_key("http://h/tv/metadata/none", "3201504001965", &value), WAS_FALSE);
    // Each of the three queries above is recorded, the unanswered one included.
    EXPECT_EQ(Observe("metadata_queries").size(), 3u);

    // A merge changes one field; null uninstalls.
    Merge(velttest::ParseJson(R"({"web_apps": {"installed": {"3201908019041": {"app_age_limit": 17},
                                                             "3201606009684": null}}})"));
    ASSERT_EQ(was_get_app_info("3201908019041", &info), WAS_ERROR_NONE);
    EXPECT_EQ(info.app_age_limit, 17);
    // The merge touched only the age limit, so the title from the earlier record survives.
    EXPECT_STREQ(info.app_title, "Night Cinema");
    EXPECT_EQ(was_get_app_info("3201606009684", &info), WAS_ERROR_NOT_INSTALLED);
    EXPECT_FALSE(Observe("installed_apps").isMember("3201606009684"));
}

TEST_F(LaunchAreasTest, LaunchesAreRecordedAndReported)
{
    WasEvents events;
    ASSERT_EQ(was_launch_webapp_for_deeplink("3201504001965", "{\"values\": \"x\"}", "org.caller",
                                             &WasEvents::Callback, &events),
              0);
    // The launch callback arrives asynchronously, so the test waits for it before reading the
    // events.
    ASSERT_TRUE(events.WaitFor(WAS_EVENT_LAUNCH));
    WasEvent launched = events.Copy().front();
    EXPECT_EQ(launched.appId, "3201504001965");
    EXPECT_EQ(launched.result, 0);
    // The callback ran on a thread other than the test's.
    EXPECT_NE(launched.thread, std::this_thread::get_id());
    EXPECT_EQ(aul_app_get_status("3201504001965"), STATUS_FOCUS);

    // With no callback given, the recorded launch has "callback" false.
    EXPECT_EQ(was_force_launch_webapp("111299001912", "v=abc", "org.vireo.rerivudo", nullptr, nullptr), 0);
    EXPECT_EQ(was_launch_webapp("not.installed", "", "", nullptr, nullptr), WAS_ERROR_NOT_INSTALLED);
    // Launches are recorded in call order, and a refused launch is recorded with its result too.
    Json::Value launches = Observe("web_launches");
    ASSERT_EQ(launches.size(), 3u);
    EXPECT_EQ(launches[0]["function"], "was_launch_webapp_for_deeplink");
    EXPECT_EQ(launches[0]["payload"], "{\"values\": \"x\"}");
    EXPECT_EQ(launches[0]["caller_id"], "org.caller");
    EXPECT_EQ(launches[1]["function"], "was_force_launch_webapp");
    EXPECT_EQ(launches[1]["callback"], false);
    EXPECT_EQ(launches[2]["result"], WAS_ERROR_NOT_INSTALLED);

    // An entry under "failures" scripts the return code of the named function. The failing call is
    // still recorded, here as the fourth launch.
    Merge(velttest::ParseJson(R"({"failures": {"was_launch_webapp": -7}})"));
    EXPECT_EQ(was_launch_webapp("111299001912", "", "", nullptr, nullptr), -7);
    EXPECT_EQ(Observe("web_launches")[3]["result"], -7);
}

TEST_F(LaunchAreasTest, UpdateAndUninstallReportProgressThenResult)
{
    WasEvents update;
    ASSERT_EQ(was_update_webapp(AppRef("3201710015037"), &WasEvents::Callback, &update), 0);
    // A second update of the same application while the first is still running is refused with
    // WAS_ERROR_BUSY.
    EXPECT_EQ(was_update_webapp(AppRef("3201710015037"), nullptr, nullptr), WAS_ERROR_BUSY);
    ASSERT_TRUE(update.WaitFor(WAS_EVENT_UPDATE_COMPLETED));
    std::vector<WasEvent> seen = update.Copy();
    ASSERT_EQ(seen.size(), 5u);  // started, 30, 60, 90, completed
    EXPECT_EQ(seen[0].type, WAS_EVENT_UPDATE_STARTED);
    EXPECT_EQ(seen[2].type, WAS_EVENT_UPDATE_PROGRESS);
    EXPECT_EQ(seen[2].progress, 60);
    // The completion event carries progress 100 after the steps at 30, 60 and 90.
    EXPECT_EQ(seen[4].progress, 100);
    EXPECT_EQ(seen[4].result, 0);
    was_app_info_s info;
    ASSERT_EQ(was_get_app_info("3201710015037", &info), 0);
    // Once the update completes, the record reads as updated and no longer needing an update.
    EXPECT_EQ(info.is_need_update, 0);
    EXPECT_EQ(info.is_updated, 1);

    // A scripted failing uninstall leaves the application; a good one removes it.
    Merge(velttest::ParseJson(R"({"web_apps": {"installed": {"3201606009684": {"uninstall_result": -5}}}})"));
    WasEvents failing;
    // The uninstall call itself returns 0; the scripted result of -5 arrives only in the
    // completion event.
    ASSERT_EQ(was_uninstall_webapp(AppRef("3201606009684"), &WasEvents::Callback, &failing), 0);
    ASSERT_TRUE(failing.WaitFor(WAS_EVENT_UNINSTALL_COMPLETED));
    EXPECT_EQ(failing.Copy().back().result, -5);
    // After the failed uninstall, the application is still installed.
    EXPECT_EQ(was_get_app_info("3201606009684", &info), 0);

    Merge(velttest::ParseJson(R"({"web_apps": {"installed": {"3201606009684": {"uninstall_result": 0}}}})"));
    WasEvents removing;
    ASSERT_EQ(was_uninstall_webapp(AppRef("3201606009684"), &WasEvents::Callback, &removing), 0);
    ASSERT_TRUE(removing.WaitFor(WAS_EVENT_UNINSTALL_COMPLETED));
    EXPECT_EQ(removing.Copy().back().result, 0);
    EXPECT_EQ(was_get_app_info("3201606009684", &info), WAS_ERROR_NOT_INSTALLED);
    // Once the application is removed, a further uninstall is refused at once.
    EXPECT_EQ(was_uninstall_webapp(AppRef("3201606009684"), nullptr, nullptr), WAS_ERROR_NOT_INSTALLED);

    Json::Value actions = Observe("web_app_actions");
    // The five actions are the update, the busy update, the failing uninstall, the good uninstall
    // and the refused one.
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[0]["action"], "update");
    EXPECT_EQ(actions[1]["result"], WAS_ERROR_BUSY);
    EXPECT_EQ(actions[4]["action"], "uninstall");

    Merge(velttest::ParseJson(R"({"failures": {"was_update_webapp": -1}})"));
    // The scripted failure applies to any application, not only the one updated above.
    EXPECT_EQ(was_update_webapp(AppRef("111299001912"), nullptr, nullptr), -1);
}

TEST_F(LaunchAreasTest, ResetDropsAnswersStillToCome)
{
    // A 200 ms delay keeps the first notification pending while Reset runs.
    Merge(velttest::ParseJson(R"({"web_apps": {"delay_ms": 200}})"));
    WasEvents events;
    ASSERT_EQ(was_update_webapp(AppRef("3201710015037"), &WasEvents::Callback, &events), 0);
    veltemu::Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // would have seen STARTED by now
    // Reset dropped the pending notifications, so the callback never ran.
    EXPECT_TRUE(events.Copy().empty());
    // Reset also cleared the busy state left by the unfinished update.
    EXPECT_EQ(was_update_webapp(AppRef("3201710015037"), nullptr, nullptr), 0);  // no longer busy
}

TEST_F(LaunchAreasTest, AppInfoQueryCanThrowOrFail)
{
    was_app_info_s info;
    Merge(velttest::ParseJson(R"({"web_apps": {"app_info_throws": "database is locked"}})"));
    // With app_info_throws set, the query throws an exception whose what() is the configured text.
    try {
        was_get_app_info("111299001912", &info);
        // Reached only if the query returned instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "database is locked");
    }
    // Clearing app_info_throws with null stops the throwing, and a scripted return code then
    // applies.
    Merge(velttest::ParseJson(R"({"web_apps": {"app_info_throws": null}, "failures": {"was_get_app_info": -9}})"));
    EXPECT_EQ(was_get_app_info("111299001912", &info), -9);
}

TEST_F(LaunchAreasTest, ProfileErrorsNameTheMember)
{
    std::string error;
    EXPECT_FALSE(veltemu::MergeProfile(velttest::ParseJson(R"({"web_apps": {"installed": {"x": {"app_size": "1"}}}})"), &error));
    // MergeProfile fails and names the dotted path of the bad member; rfind with position 0 tests
    // that the error starts with that path.
    EXPECT_EQ(error.rfind("web_apps.installed.x.app_size:", 0), 0u) << error;
    EXPECT_FALSE(veltemu::MergeProfile(velttest::ParseJson(R"({"web_apps": {"installed": {"x": {"colour": 1}}}})"), &error));
    // An unrecognised member gives this exact message.
    EXPECT_EQ(error, "web_apps.installed.x.colour: unknown member");
    EXPECT_FALSE(veltemu::MergeProfile(velttest::ParseJson(R"({"signin": {"sign_in_screen": "maybe"}})"), &error));
    EXPECT_EQ(error.rfind("signin.sign_in_screen:", 0), 0u) << error;
    // A free_bytes given without total_bytes is rejected, whereas the storage test below supplies
    // both.
    EXPECT_FALSE(veltemu::MergeProfile(velttest::ParseJson(R"({"storage": {"free_bytes": 1000}})"), &error));
    EXPECT_EQ(error.rfind("storage.free_bytes:", 0), 0u) << error;
}

// Records (result, state) pairs from the screen callback, in arrival order and under the mutex.
struct ShowAnswers {
    std::mutex mutex;
    std::vector<std::pair<int, int>> answers;  // result, state

    static void Callback(void* data, int result, sso_popup_state state)
    {
        auto* self = static_cast<ShowAnswers*>(data);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->answers.emplace_back(result, state);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return answers.size();
    }
};

TEST_F(LaunchAreasTest, SignInScreenAnswersAsScripted)
{
    // The login state is set to 0 first, so that the change to 1 made by the screen is visible.
    Merge(velttest::ParseJson(R"({"signin": {"login_state": 0}})"));
    ShowAnswers signedIn;
    ASSERT_EQ(sso_show(SSO_SCREEN_SIGN_IN, 0, "org.vireo.rerivudo", &ShowAnswers::Callback, &signedIn), 0);
    // A completed screen gives two answers: SHOWING, then CLOSED.
    ASSERT_TRUE(velttest::WaitFor([&] { return signedIn.Count() == 2; }));
    EXPECT_EQ(signedIn.answers[0], std::make_pair(SSO_RESULT_OK, static_cast<int>(SSO_POPUP_STATE_SHOWING)));
    EXPECT_EQ(signedIn.answers[1], std::make_pair(SSO_RESULT_OK, static_cast<int>(SSO_POPUP_STATE_CLOSED)));
    int state = 0;
    ASSERT_EQ(sso_get_login_state(&state), 0);
    EXPECT_EQ(state, 1);

    // A cancelled screen closes with SSO_RESULT_CANCELED and leaves the user signed out.
    Merge(velttest::ParseJson(R"({"signin": {"login_state": 0, "sign_in_screen": "cancelled"}})"));
    ShowAnswers cancelled;
    ASSERT_EQ(sso_show(SSO_SCREEN_SIGN_IN, 0, "org.vireo.rerivudo", &ShowAnswers::Callback, &cancelled), 0);
    ASSERT_TRUE(velttest::WaitFor([&] { return cancelled.Count() == 2; }));
    EXPECT_EQ(cancelled.answers[1].first, SSO_RESULT_CANCELED);
    ASSERT_EQ(sso_get_login_state(&state), 0);
    EXPECT_EQ(state, 0);

    Merge(velttest::ParseJson(R"({"signin": {"sign_in_screen": "no_answer"}})"));
    ShowAnswers silent;
    ASSERT_EQ(sso_show(SSO_SCREEN_SIGN_IN, 0, "org.vireo.rerivudo", &ShowAnswers::Callback, &silent), 0);
    ASSERT_TRUE(velttest::WaitFor([&] { return silent.Count() == 1; }));
    // The pause gives a CLOSED answer time to arrive, if one were coming.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(silent.Count(), 1u);  // showing, and never closed

    // An unknown screen id is refused with SSO_ERROR_FAILED by the call's return value, and it is
    // still recorded as the fourth screen.
    EXPECT_EQ(sso_show(12345, 0, "x", &ShowAnswers::Callback, &silent), SSO_ERROR_FAILED);
    Json::Value screens = Observe("sso_screens");
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[0]["outcome"], "signed_in");
    EXPECT_EQ(screens[0]["caller_id"], "org.vireo.rerivudo");
    EXPECT_EQ(screens[3]["result"], SSO_ERROR_FAILED);
}

TEST_F(LaunchAreasTest, TermsScreenAndTermState)
{
    int state = -1;
    // The game terms start as not agreed, and completing the terms screen sets them to 1.
    ASSERT_EQ(sso_get_term_state("user_game_tc", &state), 0);
    EXPECT_EQ(state, 0);
    ShowAnswers agreed;
    ASSERT_EQ(sso_show(SSO_SCREEN_GAME_TERMS, 0, "org.vireo.rerivudo", &ShowAnswers::Callback, &agreed), 0);
    ASSERT_TRUE(velttest::WaitFor([&] { return agreed.Count() == 2; }));
    ASSERT_EQ(sso_get_term_state("user_game_tc", &state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(Observe("signin")["terms"]["user_game_tc"], 1);

    // Each function named under "failures" returns its own scripted code.
    Merge(velttest::ParseJson(R"({"failures": {"sso_get_term_state": -3, "sso_show": -4}})"));
    EXPECT_EQ(sso_get_term_state("user_game_tc", &state), -3);
    EXPECT_EQ(sso_show(SSO_SCREEN_GAME_TERMS, 0, "x", &ShowAnswers::Callback, &agreed), -4);
}

// Records the identity callback. calls is atomic and is incremented only after the fields are
// written under the lock, so a test that sees calls reach 1 can read the fields. result starts at
// 99, a value the callback is expected to overwrite.
struct IdentityAnswer {
    std::atomic<int> calls{0};
    std::mutex mutex;
    int result = 99;
    bool hasBirthday = false;
    std::string birthday;
    std::string url;

    static void Callback(void* data, int result, char* birthday, char* url)
    {
        auto* self = static_cast<IdentityAnswer*>(data);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->result = result;
            // hasBirthday tells a null birthday apart from an empty one, since both would store an
            // empty string.
            self->hasBirthday = birthday != nullptr;
            self->birthday = birthday != nullptr ? birthday : "";
            self->url = url != nullptr ? url : "";
        }
        ++self->calls;
    }
};

TEST_F(LaunchAreasTest, IdentityQueryAnswersBirthdayOrNothing)
{
    IdentityAnswer certified;
    ASSERT_EQ(sso_identify_current_user_info(&IdentityAnswer::Callback, &certified), 0);
    ASSERT_TRUE(velttest::WaitFor([&] { return certified.calls == 1; }));
    EXPECT_EQ(certified.result, 0);
    EXPECT_EQ(certified.birthday, "19850412");
    EXPECT_EQ(certified.url, "https://account.zelmora.com/identify");

    // A null birthday in the profile makes the callback receive a null birthday pointer.
    Merge(velttest::ParseJson(R"({"signin": {"identity": {"birthday": null}}})"));
    IdentityAnswer none;
    ASSERT_EQ(sso_identify_current_user_info(&IdentityAnswer::Callback, &none), 0);
    ASSERT_TRUE(velttest::WaitFor([&] { return none.calls == 1; }));
    EXPECT_FALSE(none.hasBirthday);

    // With answer false, the query succeeds but never calls back; it is recorded with answered
    // false.
    Merge(velttest::ParseJson(R"({"signin": {"identity": {"answer": false}}})"));
    IdentityAnswer silent;
    ASSERT_EQ(sso_identify_current_user_info(&IdentityAnswer::Callback, &silent), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(silent.calls, 0);
    Json::Value queries = Observe("sso_identity_queries");
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[2]["answered"], false);
}

TEST_F(LaunchAreasTest, StorageFiguresComeFromTheProfile)
{
    // tzplatform_mkpath places the path under the emulator's root, and that directory exists.
    const std::string appsRw = tzplatform_mkpath(TZ_USER_HOME, "apps_rw");
    EXPECT_EQ(appsRw, Root() + "/opt/usr/home/owner/apps_rw");
    EXPECT_TRUE(std::filesystem::is_directory(appsRw));
    Merge(velttest::ParseJson(R"({"storage": {"free_bytes": 104857600, "total_bytes": 8589934592}})"));
    struct statvfs st;
    ASSERT_EQ(statvfs(appsRw.c_str(), &st), 0);
    // The products are taken as unsigned long long, so that block size times block count cannot
    // overflow a narrower type. Free space is read through both f_bfree and f_bavail.
    EXPECT_EQ(static_cast<unsigned long long>(st.f_bsize) * st.f_bfree, 104857600ull);
    EXPECT_EQ(static_cast<unsigned long long>(st.f_frsize) * st.f_blocks, 8589934592ull);
    EXPECT_EQ(static_cast<unsigned long long>(st.f_bsize) * st.f_bavail, 104857600ull);

    // Elsewhere, and without figures, the real file system answers.
    struct statvfs real;
    // The real figures for the root are taken here, for comparison once the profile's figures are
    // cleared.
    ASSERT_EQ(statvfs(Root().c_str(), &real), 0);
    // Without free_bytes, the apps directory gets the real file system's figures.
    Merge(velttest::ParseJson(R"({"storage": {"free_bytes": null}})"));
    ASSERT_EQ(statvfs(appsRw.c_str(), &st), 0);
    EXPECT_EQ(st.f_blocks, real.f_blocks);
    EXPECT_EQ(Observe("storage")["queries"], 2);

    // The scripted failure hits the apps directory, while the root is still answered by the real
    // call.
    Merge(velttest::ParseJson(R"({"failures": {"statvfs": -1}})"));
    EXPECT_EQ(statvfs(appsRw.c_str(), &st), -1);
    EXPECT_EQ(statvfs(Root().c_str(), &real), 0);
}

TEST_F(LaunchAreasTest, CatalogueTranslatesThePopupTexts)
{
    const std::string velt = tzplatform_mkpath(TZ_SYS_ROOT, "usr/apps/org.vireo.rerivudo/res/locale");
    const std::string dov = tzplatform_mkpath(TZ_SYS_ROOT, "opt/share/DOV/empVelt_res/res/locale");
    // The catalogue installed by default holds the English messages, and the second catalogue
    // location does not exist.
    ASSERT_TRUE(std::filesystem::is_regular_file(velt + "/en/LC_MESSAGES/rerivudo.mo"));
    EXPECT_FALSE(std::filesystem::exists(dov));

    // gettext translates only in a locale other than C/POSIX, with a language.
    std::string saved = setlocale(LC_MESSAGES, nullptr);
    const char* language = getenv("LANGUAGE");
    // getenv's pointer can be invalidated by the setenv below, so its text is copied for the
    // restore.
    std::string savedLanguage = language != nullptr ? language : "";
    // C.UTF-8 is not the plain C locale, so gettext consults LANGUAGE.
    ASSERT_NE(setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
    setenv("LANGUAGE", "en", 1);
    bindtextdomain("rerivudo", velt.c_str());
    EXPECT_STREQ(dgettext("rerivudo", "COM_SID_UPDATE"), "Update");
    EXPECT_STREQ(dgettext("rerivudo", "COM_TV_SID_MIX_TERMINATED_NO_LONGER_AVAIL"),
                 "The service for <<A>> has ended and it is no longer available. Delete it?");
    // An id missing from the catalogue comes back unchanged.
    EXPECT_STREQ(dgettext("rerivudo", "NO_SUCH_ID"), "NO_SUCH_ID");
    bindtextdomain("rerivudo", "/nonexistent");  // later tests of this process start unbound
    setlocale(LC_MESSAGES, saved.c_str());
    // The saved pointer is used only to test whether LANGUAGE was set; its value comes from the
    // copy.
    if (language != nullptr) {
        setenv("LANGUAGE", savedLanguage.c_str(), 1);
    } else {
        unsetenv("LANGUAGE");
    }

    // The merge removes the first catalogue and installs the second, in both listed languages.
    Merge(velttest::ParseJson(R"({"catalogue": {"velt": false, "dov": true, "languages": ["en", "en_US"]}})"));
    EXPECT_FALSE(std::filesystem::exists(velt));
    EXPECT_TRUE(std::filesystem::is_regular_file(dov + "/en_US/LC_MESSAGES/rerivudo.mo"));
    EXPECT_EQ(Observe("catalogue")["installed"].size(), 2u);
}

}  // namespace
