/*
 * Drives CVELTTuneHelper::CallAPI with setChannel requests from "org.example.guide". It compares
 * the answers, and the TV-service, MBR and launch calls the virtual TV recorded, against expected
 * JSON. Most cases first reload the channel fixture, the operator configuration and a programme-id
 * map, then merge their own extra profile, so injected failures and sources from one case do not
 * reach the next. Antenna cases check which service id wins and when SetTvMode runs first. MBR
 * cases check when a source type is passed, and MVPD and RVU cases check the HTTP fetch and the
 * application launch.
 */
#include <gtest/gtest.h>

#include <VELTTuneHelper.h>
#include <VirtualTV.h>

#include "NetTestSupport.h"
#include "TvChannelsFixture.h"

namespace {

using velttest::ParseJson;

class TuneHelperTest : public velttest::NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // This gives the plain fixture; tests that vary the profile call Load again for each case.
        Load("{}");
    }

    // The channel fixture with the operator configuration {1, 0} (the TV's
    // own mode) and a programme id, plus extra.
    void Load(const std::string& extra)
    {
        Json::Value profile = ParseJson(velttest::kTvChannelsProfile);
        profile["content_server_client"] = ParseJson(R"({
            "remote_content_mso": {"configuration": {"config": {"antennaMode": 1, "serviceMode": 0}}},
            "match_finder": {"program_ids": {"EP-KOMO-072": 4098}}})");
        LoadProfile(profile);
        Merge(ParseJson(extra));
    }

    Json::Value Call(const std::string& text)
    {
        action act;
        act.strCaller = "org.example.guide";
        act.jsonRequest = ParseJson(text);
        return CVELTTuneHelper::GetInstance()->CallAPI(act);
    }

    Json::Value Tune(const std::string& tuneType, const std::string& channel)
    {
        // tuneType is put inside quotes, while channel is spliced in as raw JSON, so callers pass
        // an object text.
        return Call(R"({"func": "setChannel", "params": {"tuneType": ")" + tuneType + R"(", "channel": )" + channel +
                    "}}");
    }

    // Dropping "result" lets expectations name only what was asked and any injected "failure".
    Json::Value Calls() { return velttest::WithoutResults(Observe("tv_service_calls")); }
};

TEST_F(TuneHelperTest, AnswersEveryRequestShape)
{
    // The whole answer is compared. For example, "setchannel" in lower case fails on the name,
    // params missing gives "param error", and the Cable case must carry no "rsp" member at all.
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"({"params": {}})", R"({"rsp": "func error", "req": ""})"},
        {R"({"func": "setchannel", "params": {}})", R"({"rsp": "func setChannel func name error", "req": "setchannel"})"},
        {R"({"func": "setChannel"})", R"({"rsp": "param error", "req": "setChannel"})"},
        {R"({"func": "setChannel", "params": {}})", R"({"rsp": "tuneType error", "req": "setChannel"})"},
        {R"({"func": "setChannel", "params": {"tuneType": "Cable"}})", R"({"req": "setChannel"})"},
        {R"({"func": "setChannel", "params": {"tuneType": "Antenna"}})", R"({"rsp": false, "req": "setChannel"})"},
        {R"({"func": "setChannel", "params": {"tuneType": "Antenna", "channel": {"major": 7}}})",
         R"({"rsp": false, "req": "setChannel"})"},
        {R"({"func": "setChannel", "params": {"tuneType": "MBR"}})", R"({"rsp": false, "req": "setChannel"})"},
        {R"({"func": "setChannel", "params": {"tuneType": "MVPD", "channel": {}}})",
         R"({"rsp": false, "req": "setChannel"})"},
        {R"({"func": "setChannel", "params": {"tuneType": "RVU", "channel": {"chNum": ""}}})",
         R"({"rsp": false, "req": "setChannel"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Call(c.request), ParseJson(c.answer));
    }
    // The log is not cleared inside this loop, so these checks pass if any case logged the text.
    EXPECT_TRUE(LogContains("Not matched tuneType"));
    EXPECT_TRUE(LogContains("VELTTuneHelper failed get major"));
    // None of these malformed or unmatched requests may reach the TV service.
    EXPECT_EQ(Calls().size(), 0u);
}

TEST_F(TuneHelperTest, AntennaChoosesTheServiceIdFirstThenProgrammeThenNumber)
{
    // The first case shows the priority: "0x10" gives 16, ahead of the programme map (4098) and
    // the number 7-1 (4097). An empty serviceId falls through to the programme map. Without
    // either, 7-1 picks the fixture entry with "13": 7 and "14": 1, whose "12" is 4097. When the
    // match finder is unavailable, a programme id fails the tune and does not fall back to the
    // number.
    const struct {
        const char* channel;
        const char* extra;
        bool rsp;
        const char* calls;
    } cases[] = {
        {R"({"major": 7, "minor": 1, "serviceId": "0x10", "programId": "EP-KOMO-072"})", "{}", true,
         R"([{"call": "SetService", "service_id": 16, "app_id": "NoAppId"}])"},
        {R"({"major": 7, "minor": 1, "serviceId": "", "programId": "EP-KOMO-072"})", "{}", true,
         R"([{"call": "SetService", "service_id": 4098, "app_id": "NoAppId"}])"},
        {R"({"major": 7, "minor": 1})", "{}", true,
         R"([{"call": "SetService", "service_id": 4097, "app_id": "NoAppId"}])"},
        // Off the TV source the source is switched with the service; a
        // service without an id is asked for as all ones.
        {R"({"major": 11, "minor": 1})", R"({"tv_service": {"current_source": 5}})", true,
         R"([{"call": "SetSource", "source": 0, "service_id": 18446744073709551615, "app_id": "NoAppId"}])"},
        {R"({"major": 99, "minor": 1})", "{}", false, "[]"},
        {R"({"major": 7, "minor": 1, "programId": "EP-X"})",
         R"({"content_server_client": {"match_finder": {"available": false}}})", false, "[]"},
        {R"({"major": 7, "minor": 1})", R"({"failures": {"SetService": -1}})", false,
         R"([{"call": "SetService", "service_id": 4097, "app_id": "NoAppId", "failure": -1}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.extra);
        // Reloading per case keeps current_source 5 and the SetService failure confined to their
        // own cases.
        Load(c.extra);
        EXPECT_EQ(Tune("Antenna", c.channel)["rsp"], c.rsp);
        // A failed SetService still shows in the record with its failure code, even though rsp is
        // false.
        EXPECT_EQ(Calls(), ParseJson(c.calls));
    }
}

TEST_F(TuneHelperTest, AntennaAlignsTheTvModeWithTheOperatorConfiguration)
{
    // SetTvMode is called, with an empty app_id, only when a readable configuration differs from
    // the TV's mode. A missing "config", a non-numeric mode or a null configuration only log. With
    // only antennaMode given, the recorded service_mode is 0.
    const struct {
        const char* extra;
        const char* calls;  // before the tune itself
        const char* log;
    } cases[] = {
        {R"({"content_server_client": {"remote_content_mso": {"configuration": {"config": {"antennaMode": 2,
            "serviceMode": 1}}}}})",
         R"([{"call": "SetTvMode", "antenna_mode": 2, "service_mode": 1, "app_id": ""}])", "Success to SetTvMode!!!"},
        {"{}", "[]", "!!!!!!!! RemoteContentConfig[dbServiceMode] 0 "},
        {R"({"content_server_client": {"remote_content_mso": {"configuration": {"other": 1}}}})", "[]",
         "get RemoteContentConfig error"},
        {R"({"content_server_client": {"remote_content_mso": {"configuration": {"config": {"antennaMode": "x"}}}}})",
         "[]", "receive body exception = "},
        {R"({"content_server_client": {"remote_content_mso": {"configuration": null}}})", "[]",
         "Failed to get GetRemoteContentConfig!!"},
        {R"({"content_server_client": {"remote_content_mso": {"configuration": {"config": {"antennaMode": 2}}}},
            "failures": {"SetTvMode": -1}})",
         R"([{"call": "SetTvMode", "antenna_mode": 2, "service_mode": 0, "app_id": "", "failure": -1}])",
         "Failed to SetTvMode!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        Load(c.extra);
        // The tune answers true in every case, including when reading the configuration or
        // SetTvMode fails.
        EXPECT_EQ(Tune("Antenna", R"({"major": 7, "minor": 1})")["rsp"], true);
        Json::Value expected = ParseJson(c.calls);
        // SetService 4097 is always expected as the last call, after any SetTvMode.
        expected.append(ParseJson(R"({"call": "SetService", "service_id": 4097, "app_id": "NoAppId"})"));
        EXPECT_EQ(Calls(), expected);
        EXPECT_TRUE(LogContains(c.log));
    }
}

TEST_F(TuneHelperTest, RemoteGetsTheSourceTypeOnlyWhenItDiffers)
{
    // source_type is passed only when the requested source 3 differs from current_source 0.
    // Sources 0 and -1 are left out, and with source_state -1 even source 3 is left out.
    const struct {
        const char* channel;
        const char* extra;
        const char* call;
    } cases[] = {
        {R"({"major": 5, "minor": 1})", "{}", R"({"major": 5, "minor": 1})"},
        {R"({"major": 5, "minor": 1, "source": 0})", "{}", R"({"major": 5, "minor": 1})"},
        {R"({"major": 5, "minor": 1, "source": -1})", "{}", R"({"major": 5, "minor": 1})"},
        {R"({"major": 5, "minor": 1, "source": 3})", "{}", R"({"major": 5, "minor": 1, "source_type": 3})"},
        {R"({"major": 5, "minor": 1, "source": 3})", R"({"tv_service": {"source_state": -1}})",
         R"({"major": 5, "minor": 1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.extra);
        Load(c.extra);
        EXPECT_EQ(Tune("MBR", c.channel)["rsp"], true);
        EXPECT_EQ(velttest::WithoutResults(Observe("mbr_calls")), ParseJson(std::string("[") + c.call + "]"));
    }
}

TEST_F(TuneHelperTest, OperatorAndRVUChannels)
{
    veltemu::EmuHttpReply reply;
    reply.body = "{}";
    Route("/live/", reply);
    // The route prefix "/live/" matches the requested "/live/ch9", and the tune is checked by the
    // request the server receives.
    EXPECT_EQ(Tune("MVPD", R"({"url": ")" + BaseUrl() + R"(/live/ch9"})")["rsp"], true);
    ASSERT_TRUE(m_server.WaitForRequests(1, 10000));
    EXPECT_EQ(m_server.Requests()[0].uri, "/live/ch9");

    EXPECT_EQ(Tune("RVU", R"({"chNum": "9-1"})")["rsp"], true);
    const Json::Value launches = Observe("launches");
    ASSERT_EQ(launches.size(), 1u);
    // An RVU tune launches this fixed application, with chNum passed as shef_value in the bundle.
    EXPECT_EQ(launches[0]["appid"], "org.vireo.RVUCApp");
    EXPECT_EQ(launches[0]["bundle"], ParseJson(R"({"shef_type": "tune", "shef_value": "9-1"})"));
}

}  // namespace
