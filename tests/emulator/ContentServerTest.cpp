// The content server: its profile routes, start and stop, what it observes, and
// the "{content_server}" placeholder in settings that follows it.
#include "HttpFetch.h"
#include "TvTestSupport.h"

#include <EmuLocalServers.h>
#include <VirtualTV.h>
#include <vconf.h>

#include <atomic>
#include <cstdlib>

namespace {

using velttest::Fetch;
using velttest::ParseJson;

// Stops the content server before the base teardown, so that a server started by one test does not
// carry over into the next.
class ContentServerTest : public velttest::TvTest {
protected:
    void TearDown() override
    {
        veltemu::StopContentServer();
        velttest::TvTest::TearDown();
    }

    void StartServer()
    {
        std::string error;
        ASSERT_TRUE(veltemu::StartContentServer(&error)) << error;
    }
};

// Reads a setting through vconf and frees the returned copy; an absent key reads as "(none)".
std::string Setting(const char* key)
{
    char* value = vconf_get_str(key);
    std::string text = value != nullptr ? value : "(none)";
    free(value);
    return text;
}

// Atomic because the change callback writes it while the test reads it.
std::atomic<int> g_apiChanges{0};
void OnApiChanged(keynode_t*, void*) { ++g_apiChanges; }

TEST_F(ContentServerTest, PlaceholderInSettingsFollowsTheServer)
{
    // Each placeholder in a value is replaced, so the "mine" key, which holds two of them, later
    // reads with the URL in both places.
    LoadProfile(ParseJson(R"({"settings": {"rtc/db/comss/gpmurl/mine": "x{content_server}/y{content_server}"}})"));
    EXPECT_EQ(Setting("rtc/db/comss/gpmurl/api"), "{content_server}");  // not running: as written
    ASSERT_EQ(vconf_notify_key_changed("rtc/db/comss/gpmurl/api", OnApiChanged, nullptr), VCONF_OK);
    // Reset after registering, so that only changes made by starting and stopping the server are
    // counted.
    g_apiChanges = 0;

    StartServer();
    const std::string url = veltemu::ContentServerUrl();
    EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(veltemu::ContentServer().Port()));
    EXPECT_EQ(Setting("rtc/db/comss/gpmurl/api"), url);
    EXPECT_EQ(Setting("rtc/db/comss/gpmurl/mine"), "x" + url + "/y" + url);
    // The settings view shows the resolved value, while the profile view keeps the placeholder as
    // it was written.
    EXPECT_EQ(Observe("settings")["rtc/db/comss/gpmurl/api"], url);
    EXPECT_EQ(Observe("profile")["settings"]["rtc/db/comss/gpmurl/api"], "{content_server}");
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    // Starting the server changes what readers see, so exactly one notification is counted.
    EXPECT_EQ(g_apiChanges, 1);  // the value readers see changed

    Merge(ParseJson(R"({"settings": {"rtc/db/comss/gpmurl/new": "{content_server}"}})"));
    EXPECT_EQ(Setting("rtc/db/comss/gpmurl/new"), url);
    // After Reset the placeholders still resolve, because the server is still running.
    veltemu::Reset();
    EXPECT_EQ(Setting("rtc/db/comss/gpmurl/mine"), "x" + url + "/y" + url);

    // A value the library sets is its own and no longer follows the server.
    ASSERT_EQ(vconf_set_str("rtc/db/comss/gpmurl/music", "http://127.0.0.1:1"), VCONF_OK);
    veltemu::StopContentServer();
    EXPECT_EQ(Setting("rtc/db/comss/gpmurl/api"), "{content_server}");
    EXPECT_EQ(Setting("rtc/db/comss/gpmurl/music"), "http://127.0.0.1:1");
    EXPECT_TRUE(veltemu::ContentServerUrl().empty());
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    // Stopping brings api back to the placeholder, which counts as a second change.
    EXPECT_EQ(g_apiChanges, 2);
    vconf_ignore_key_changed("rtc/db/comss/gpmurl/api", OnApiChanged);
}

TEST_F(ContentServerTest, ServesTheProfileRoutesAndObservesWhatItReceived)
{
    StartServer();
    // A second start while the server is running still succeeds.
    StartServer();  // already running: fine
    const std::string api = Setting("rtc/db/comss/gpmurl/api");
    velttest::FetchResult status = Fetch(api + "/api/v1/status");
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(ParseJson(status.body)["status"], "ok");
    // The default routes answer the expired token path with an errorcode header.
    EXPECT_EQ(Fetch(api + "/api/v1/token/expired").headers.find("errorcode: AUT4103") != std::string::npos, true);

    Merge(ParseJson(R"({"content_server": {"routes": [{"path": "/only", "body": {"n": 1}}]}})"));
    EXPECT_EQ(Fetch(api + "/only").body, R"({"n":1})");
    EXPECT_EQ(Fetch(api + "/api/v1/status").status, 404);  // routes are replaced whole

    Json::Value observed = Observe("content_server");
    EXPECT_TRUE(observed["running"].asBool());
    EXPECT_EQ(observed["url"], api);
    // Every Fetch with no handle opens its own connection, so the four fetches give 4 connections
    // and 4 requests: status, token, /only and status again. /only is at index 2.
    EXPECT_EQ(observed["connections"], 4);
    EXPECT_EQ(observed["request_count"], 4);
    ASSERT_EQ(observed["requests"].size(), 4u);
    EXPECT_EQ(observed["requests"][2]["uri"], "/only");

    // Reset clears counts and records and brings back the loaded routes; the server keeps running
    // at the same URL.
    veltemu::Reset();
    observed = Observe("content_server");
    EXPECT_EQ(observed["connections"], 0);
    EXPECT_TRUE(observed["requests"].empty());
    EXPECT_EQ(Fetch(api + "/api/v1/status").status, 200);  // the loaded routes again
}

TEST_F(ContentServerTest, LocalServersStartWhenTheProfileEnablesThem)
{
    std::string error;
    // With enabled false, StartLocalServers still succeeds but leaves the content server stopped.
    LoadProfile(ParseJson(R"({"content_server": {"enabled": false}})"));
    ASSERT_TRUE(veltemu::StartLocalServers(&error)) << error;
    EXPECT_FALSE(veltemu::ContentServer().Running());
    EXPECT_FALSE(Observe("content_server")["enabled"].asBool());

    // An empty profile leaves the content server enabled, so it starts.
    LoadProfile(Json::Value(Json::objectValue));
    ASSERT_TRUE(veltemu::StartLocalServers(&error)) << error;
    EXPECT_TRUE(veltemu::ContentServer().Running());
}

}  // namespace
