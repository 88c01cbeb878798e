// The operator box on loopback port 4000. One test only: the port is fixed,
// so its uses must never run side by side.
#include "HttpFetch.h"
#include "TvTestSupport.h"

#include <EmuLocalServers.h>
#include <VirtualTV.h>

namespace {

using velttest::ParseJson;

class OperatorBoxTest : public velttest::TvTest {
protected:
    void TearDown() override
    {
        veltemu::StopOperatorBox();
        TvTest::TearDown();
    }
};

TEST_F(OperatorBoxTest, AnswersTunesAndChannelListsAndRecordsThem)
{
    std::string error;
    ASSERT_TRUE(veltemu::StartLocalServers(&error)) << error;
    EXPECT_FALSE(veltemu::OperatorBox().Running());  // off unless the profile enables it

    LoadProfile(ParseJson(R"({"operator_box": {"enabled": true}})"));
    ASSERT_TRUE(veltemu::StartLocalServers(&error)) << error;
    ASSERT_TRUE(veltemu::OperatorBox().Running());
    EXPECT_TRUE(veltemu::StartOperatorBox(&error));  // runs already

    const std::string box = "http://127.0.0.1:4000";
    velttest::FetchResult tune = velttest::Fetch(box + "/api/v1/directv/tune/502");
    EXPECT_EQ(tune.status, 200);
    EXPECT_EQ(ParseJson(tune.body)["status"], "ok");
    EXPECT_EQ(velttest::Fetch(box + "/elsewhere").status, 404);

    // The channel list as the channel-list helper reads it: texts under rsp.data.channels.
    velttest::FetchResult list = velttest::Fetch(box + "/api/v1/info/getChannels");
    EXPECT_EQ(list.status, 200);
    const Json::Value channels = ParseJson(list.body)["channels"];
    ASSERT_TRUE(channels.isArray());
    EXPECT_FALSE(channels.empty());
    for (const Json::Value& channel : channels) {
        EXPECT_TRUE(channel.isString()) << channel;
    }

    Json::Value observed = Observe("operator_box");
    EXPECT_EQ(observed["running"], true);
    EXPECT_EQ(observed["port"], 4000);
    ASSERT_EQ(observed["requests"].size(), 3u);
    EXPECT_EQ(observed["requests"][0]["method"], "GET");
    EXPECT_EQ(observed["requests"][0]["uri"], "/api/v1/directv/tune/502");

    Merge(ParseJson(R"({"operator_box": {"routes": [
        {"path": "/api/v1/info/getChannels", "body": {"channels": []}}]}})"));
    EXPECT_EQ(velttest::Fetch(box + "/api/v1/info/getChannels").body, R"({"channels":[]})");
    EXPECT_EQ(velttest::Fetch(box + "/api/v1/directv/tune/502").status, 404);  // routes are replaced whole

    veltemu::StopOperatorBox();
    observed = Observe("operator_box");
    EXPECT_EQ(observed["running"], false);
    EXPECT_EQ(observed["port"], 0);
    EXPECT_NE(velttest::Fetch(box + "/api/v1/x", {"GET", "", {}, 2000}).code, CURLE_OK);
}

}  // namespace
