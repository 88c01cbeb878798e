/*
 * Exercises the tune mediator singleton through CallTuneAPI, which takes an action holding the
 * request and a caller name, on a fixture that also serves HTTP. Channels resolve through the
 * loaded channel profile to TV-service calls, channel numbers go to the remote, and picture
 * commands set power states. Operator URLs become HTTP GETs and RVU channels launch an app. Each
 * result is checked against the answer and the virtual platform's recorded calls, launches or
 * requests, or the log.
 */
#include <gtest/gtest.h>

#include <VELTTUNEMediator.h>
#include <VirtualTV.h>

#include "NetTestSupport.h"
#include "TvChannelsFixture.h"

namespace {

using velttest::ParseJson;

class TuneMediatorTest : public velttest::NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        LoadProfile(ParseJson(velttest::kTvChannelsProfile));
    }

    // caller fills strCaller; only the operator-URL test sets one.
    Json::Value Call(const std::string& text, const std::string& caller = "")
    {
        action act;
        act.strCaller = caller;
        act.jsonRequest = ParseJson(text);
        return CVELTTuneMediator::GetInstance()->CallTuneAPI(act);
    }
};

TEST_F(TuneMediatorTest, AnswersEveryRequestShape)
{
    // Unlike the TV-service mediator, an unknown func answers with "req" alone and no "rsp".
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"({"params": {}})", R"({"rsp": "func error"})"},
        {R"({"func": "noSuch", "params": {}})", R"({"req": "noSuch"})"},
        {R"({"func": "setChannel"})", R"({"rsp": false, "req": "setChannel"})"},
        {R"({"func": "setAppInfo", "params": {"desktopid": "12", "appid": "org.example"}})",
         R"({"rsp": true, "req": "setAppInfo"})"},
        // Text where a number belongs counts as 0: no channel 0-0 exists.
        {R"({"func": "setChannel", "params": {"major": "7", "minor": 1}})", R"({"rsp": false, "req": "setChannel"})"},
        {R"({"func": "setChannel", "params": {"major": 7, "minor": 2}})", R"({"rsp": true, "req": "setChannel"})"},
        {R"({"func": "setMVPDChannel", "params": {}})", R"({"rsp": false, "req": "setMVPDChannel"})"},
        {R"({"func": "setMVPDChannel", "params": {"churl": ""}})", R"({"rsp": false, "req": "setMVPDChannel"})"},
        {R"({"func": "setRVUChannel", "params": {"chnum": ""}})", R"({"rsp": false, "req": "setRVUChannel"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Call(c.request), ParseJson(c.answer));
    }
    EXPECT_TRUE(LogContains("desktopid = 12, appid = org.example"));
    EXPECT_TRUE(LogContains("strChURL is empty!!"));
    // Of all the cases above, only setChannel 7-2 reaches the TV service, as SetService for 4098.
    EXPECT_EQ(velttest::WithoutResults(Observe("tv_service_calls")),
              ParseJson(R"([{"call": "SetService", "service_id": 4098, "app_id": "NoAppId"}])"));
}

// A source of -1 sends the number without a source type; any other source adds source_type, and a
// missing minor is sent as 0. Failure values 256 and 512 both have a low byte of 0, and with them
// the answer is false.
TEST_F(TuneMediatorTest, ChannelNumbersGoToTheRemote)
{
    const struct {
        const char* params;
        const char* failures;
        bool rsp;
        const char* call;
    } cases[] = {
        {R"({"major": 5, "minor": 1, "source": -1})", "{}", true, R"({"major": 5, "minor": 1})"},
        {R"({"major": 5, "minor": 1, "source": 3})", "{}", true, R"({"major": 5, "minor": 1, "source_type": 3})"},
        {R"({"major": 5})", "{}", true, R"({"major": 5, "minor": 0})"},
        // Only the low byte of the remote's answer counts.
        {R"({"major": 5, "minor": 1, "source": -1})", R"({"mbr_send_channel_number": 256})", false,
         R"({"major": 5, "minor": 1, "failure": 256})"},
        {R"({"major": 5, "minor": 1, "source": 2})", R"({"mbr_send_channel_number_with_source_type": 512})", false,
         R"({"major": 5, "minor": 1, "source_type": 2, "failure": 512})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        Json::Value profile = ParseJson(velttest::kTvChannelsProfile);
        // The case's failures replace the profile's own "failures" entry rather than adding to it.
        profile["failures"] = ParseJson(c.failures);
        LoadProfile(profile);
        EXPECT_EQ(Call(std::string(R"({"func": "setChannelNumberInfo", "params": )") + c.params + "}")["rsp"], c.rsp);
        EXPECT_EQ(velttest::WithoutResults(Observe("mbr_calls")), ParseJson(std::string("[") + c.call + "]"));
    }
}

TEST_F(TuneMediatorTest, SourceAndPicture)
{
    // Seek -1 becomes 2; without "source" the TV source is asked for, which is current.
    EXPECT_EQ(Call(R"({"func": "setSource", "params": {"seek": -1}})")["rsp"], true);
    EXPECT_TRUE(LogContains("eWindowSource = 0, eSeek = 2"));

    EXPECT_EQ(Call(R"({"func": "disconnectSource"})")["rsp"], true);
    EXPECT_EQ(velttest::WithoutResults(Observe("tv_service_calls")), ParseJson(R"([{"call": "DeactivateSource"}])"));
    // The TV service is no longer active, so there is no source to leave.
    EXPECT_EQ(Call(R"({"func": "disconnectSource"})")["rsp"], false);

    // Picture off records power state 1 and picture normal records state 0, both without force.
    EXPECT_EQ(Call(R"({"func": "setPictureOff"})")["rsp"], true);
    EXPECT_EQ(Call(R"({"func": "setPictureNormal"})")["rsp"], true);
    EXPECT_EQ(velttest::WithoutResults(Observe("power_states")), ParseJson(R"([{"state": 1, "force": 0}, {"state": 0, "force": 0}])"));

    Merge(ParseJson(R"({"failures": {"device_power_set_state": -5}})"));
    EXPECT_EQ(Call(R"({"func": "setPictureOff"})")["rsp"], false);
    EXPECT_TRUE(LogContains("Failed to set power state. error(-5)"));
}

TEST_F(TuneMediatorTest, OperatorUrlGoesToTheRestEngine)
{
    veltemu::EmuHttpReply reply;
    reply.body = "{}";
    // Route answers every request under /tune/ with an empty JSON body, so the mediator's GET can
    // complete.
    Route("/tune/", reply);
    const std::string url = BaseUrl() + "/tune/502";
    EXPECT_EQ(Call(R"({"func": "setMVPDChannel", "id": 7, "params": {"churl": ")" + url + R"("}})",
                   "org.example.guide")["rsp"],
              true);
    // The request is awaited because the answer comes back before the HTTP transfer has been made.
    ASSERT_TRUE(m_server.WaitForRequests(1, 10000));
    const veltemu::EmuHttpRequest request = m_server.Requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.uri, "/tune/502");

    // Answered true even when the transfer itself cannot succeed.
    EXPECT_EQ(Call(R"({"func": "setMVPDChannel", "params": {"churl": "http://127.0.0.1:1/none"}})")["rsp"], true);
}

TEST_F(TuneMediatorTest, RVUChannelLaunchesTheRVUClient)
{
    // The channel number travels in the launch bundle as shef_value, with shef_type "tune".
    EXPECT_EQ(Call(R"({"func": "setRVUChannel", "params": {"chnum": "502"}})")["rsp"], true);
    const Json::Value launches = Observe("launches");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0]["appid"], "org.vireo.RVUCApp");
    EXPECT_EQ(launches[0]["bundle"], ParseJson(R"({"shef_type": "tune", "shef_value": "502"})"));

    // A failed launch turns the answer false, and the failure is logged.
    Merge(ParseJson(R"({"failures": {"aul_launch_app": -1}})"));
    EXPECT_EQ(Call(R"({"func": "setRVUChannel", "params": {"chnum": "502"}})")["rsp"], false);
    EXPECT_TRUE(LogContains("[VELTActionManager][moveStoreDetailPage] AUL launch failed"));
}

}  // namespace
