/*
 * Tests the three tuner classes directly, without the V2 dispatcher. It covers the MBR tuner's
 * parsing of channel numbers and source-id lookup, the aerial tuner's mode, source and service
 * calls, and release of TV-service proxies. It also covers the request the MVPD tuner builds for
 * the operator box. Remote() describes a remote-controlled box with device type X, IP control MBR
 * and source 2. TuneMBR and TuneRF build a fresh tuner for each tune and pass it a channel number
 * and a source id. Results are read from the virtual TV's records after UseTv loads each case.
 */
#include <gtest/gtest.h>

#include <VELTMBRTune.h>
#include <VELTMVPDTune.h>
#include <VELTRFTune.h>

#include <string>

#include "TuneTestSupport.h"

namespace {

using velttest::ParseJson;
using velttest::TvShape;

class TunersTest : public velttest::TuneTest {
protected:
    static TvShape Remote(const char* country = "US")
    {
        TvShape shape;
        shape.country = country;
        shape.deviceType = "X";
        shape.ipControl = "MBR";
        shape.source = 2;
        return shape;
    }

    void TuneMBR(const std::string& channelNumber, const std::string& sourceId = "")
    {
        CVELTMBRTune tuner;
        tuner.MBRTune({channelNumber, sourceId});
    }

    void TuneRF(const std::string& channelNumber, const std::string& sourceId = "")
    {
        CVELTRFTune tuner;
        tuner.RFTune({channelNumber, sourceId});
    }
};

// Channel numbers as the remote receives them; one that is not a number sends
// nothing, and the viewer opens either way.
TEST_F(TunersTest, ChannelNumberPieces)
{
    const struct {
        const char* channelNumber;
        int major;  // -1: nothing sent
        int minor;
    } cases[] = {
        {"7", 7, 0},     {"7-2", 7, 2},    {"7-2-9", 7, 2}, {"65535-0", 65535, 0},
        {"", -1, 0},     {"abc", -1, 0},   {"7-", -1, 0},   {"-2", -1, 0},
        {"70000", -1, 0}, {"+7", -1, 0},   {" 7", -1, 0},   {"7-x", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channelNumber);
        UseTv(Remote());
        TuneMBR(c.channelNumber);
        const Json::Value calls = Observe("mbr_calls");
        ASSERT_EQ(calls.size(), c.major < 0 ? 0u : 1u);
        if (c.major >= 0) {
            EXPECT_EQ(calls[0]["major"], c.major);
            EXPECT_EQ(calls[0]["minor"], c.minor);
            // Source type 2 is the source of Remote()'s configuration.
            EXPECT_EQ(calls[0]["source_type"], 2);
        }
        const Json::Value viewer = Launches("org.vireo.tv-viewer");
        ASSERT_EQ(viewer.size(), 1u);
        EXPECT_EQ(viewer[0]["bundle"], ParseJson(R"({"callerId": "org.vireo.rerivudo"})"));
    }
}

TEST_F(TunersTest, RemoteOutsideUSTakesTheMajorOfTheSourceId)
{
    // Outside the US the source id is looked up in the full channel list, and the non-object entry
    // is skipped. The first match wins, so "B2" gives 12, not 99. A match without a channel
    // number, or no match, gives major 0. Minor stays 0, and the channelNumber "5" is not used.
    const char* kList = R"({"content_server_client": {"remote_content_mso": {"full_channel_list": {"channel_array": [
        7, {"str_program_source_id": "A1"},
        {"str_program_source_id": "B2", "str_channel_number": "12"},
        {"str_program_source_id": "B2", "str_channel_number": "99"}]}}}})";
    const struct {
        const char* sourceId;
        int major;
    } cases[] = {{"B2", 12}, {"A1", 0}, {"ZZ", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sourceId);
        UseTv(Remote("DE"), ParseJson(kList));
        TuneMBR("5", c.sourceId);
        EXPECT_EQ(Observe("mbr_calls"), ParseJson("[{\"major\": " + std::to_string(c.major) +
                                                  R"(, "minor": 0, "source_type": 2, "result": 1}])"));
    }
}

TEST_F(TunersTest, RemoteWithoutSourceTypeUsesTheTwoArgumentCall)
{
    // With the configuration unavailable there is no source type, so the call carries only major
    // and minor.
    UseTv(Remote(), ParseJson(R"({"content_server_client": {"remote_content_mso": {"available": false}}})"));
    TuneMBR("9-3");
    EXPECT_EQ(Observe("mbr_calls"), ParseJson(R"([{"major": 9, "minor": 3, "result": 1}])"));
}

TEST_F(TunersTest, ViewerOpensWhenTheTuneFails)
{
    const struct {
        const char* name;
        bool bRemote;
        const char* failures;
    } cases[] = {
        {"aerial SetService", false, R"({"SetService": -1})"},
        {"aerial SetSource", false, R"({"SetSource": -1})"},
        {"remote", true, R"({"mbr_send_channel_number_with_source_type": -1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value extra;
        extra["failures"] = ParseJson(c.failures);
        // Source 4 makes the aerial tuner go through SetSource, so that failure is actually
        // reached; source 0 leads to SetService.
        extra["tv_service"]["current_source"] = std::string(c.name) == "aerial SetSource" ? 4 : 0;
        UseTv(c.bRemote ? Remote() : TvShape(), extra);
        c.bRemote ? TuneMBR("5") : TuneRF("5");
        // At least one hit shows the failing call was made, and the viewer still opens afterwards.
        EXPECT_GE(Observe("failures")["hits"].size(), 1u);
        EXPECT_EQ(Launches("org.vireo.tv-viewer").size(), 1u);
    }
}

// The aerial tuner brings the TV mode to the configuration's, and switches to
// the TV source with the service when another source is current.
TEST_F(TunersTest, AerialTuneModeAndSource)
{
    const struct {
        const char* name;
        const char* config;  // antenna and service mode of the configuration
        int currentSource;
        const char* tvModeCalls;
        const char* sourceCalls;
        size_t serviceCalls;
    } cases[] = {
        {"same mode, TV current", R"({"antennaMode": 1, "serviceMode": 0})", 0, "[]", "[]", 1},
        {"new mode", R"({"antennaMode": 2, "serviceMode": 1})", 0,
         R"([{"call": "SetTvMode", "antenna_mode": 2, "service_mode": 1, "app_id": "", "result": 1}])", "[]", 1},
        // An unreadable mode is no mode to set.
        {"unreadable mode", R"({"antennaMode": "cable", "serviceMode": 1})", 0, "[]", "[]", 1},
        {"other source", R"({"antennaMode": 1, "serviceMode": 0})", 6, "[]",
         R"([{"call": "SetSource", "source": 0, "service_id": 4100, "app_id": "NoAppId", "result": 0}])", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value extra;
        extra["content_server_client"]["remote_content_mso"]["configuration"]["config"] = ParseJson(c.config);
        extra["content_server_client"]["remote_content_mso"]["configuration"]["config"]["strDeviceType"] = "ANT";
        extra["tv_service"]["current_source"] = c.currentSource;
        UseTv(TvShape(), extra);
        TuneRF("7");
        EXPECT_EQ(TvCalls("SetTvMode"), ParseJson(c.tvModeCalls));
        EXPECT_EQ(TvCalls("SetSource"), ParseJson(c.sourceCalls));
        const Json::Value services = TvCalls("SetService");
        ASSERT_EQ(services.size(), c.serviceCalls);
        if (c.serviceCalls == 1) {
            EXPECT_EQ(services[0]["service_id"], 4100);
            EXPECT_EQ(services[0]["app_id"], "NoAppId");
        }
    }
}

TEST_F(TunersTest, AerialChannelNotFoundTunesNothing)
{
    UseTv(TvShape());
    // "42-7" is not a channel of the loaded TV.
    TuneRF("42-7");
    EXPECT_EQ(TvCalls("SetService").size(), 0u);
    EXPECT_EQ(TvCalls("SetSource").size(), 0u);
}

TEST_F(TunersTest, TunersReleaseTheirProxies)
{
    TvShape shape;
    // The MVPD tuner still switches the source, which accounts for the single SetSource below.
    shape.selectedMvpd = "no box here";  // refused: nothing goes to port 4000
    UseTv(shape);
    const Json::Value before = Observe("tv_service");
    TuneRF("5");
    {
        CVELTMVPDTune tuner;
        tuner.MVPDTune({"5", ""});
    }
    const Json::Value after = Observe("tv_service");
    EXPECT_EQ(after["proxies"], before["proxies"]);
    // One proxy is destroyed per tuner, aerial and MVPD. An unchanged proxy count and bad-destroy
    // count show none is leaked or destroyed twice.
    EXPECT_EQ(after["destroy_calls"].asInt(), before["destroy_calls"].asInt() + 2);
    EXPECT_EQ(after["bad_destroys"], before["bad_destroys"]);
    EXPECT_EQ(TvCalls("SetService").size(), 1u);
    EXPECT_EQ(TvCalls("SetSource").size(), 1u);
}

// Operator and channel become path segments of the box's address; anything
// that could leave the path or reach another host is refused.
TEST_F(TunersTest, OperatorBoxRequestStaysOnItsPath)
{
    const struct {
        const char* op;
        const char* major;
        const char* url;  // empty: refused
    } cases[] = {
        {"directv", "502", "http://127.0.0.1:4000/api/v1/directv/tune/502"},
        {"my_box-2", "0", "http://127.0.0.1:4000/api/v1/my_box-2/tune/0"},
        {"", "502", ""},
        {"directv", "", ""},
        {"..", "502", ""},
        {"a/../../x", "502", ""},
        {"evil.example@", "1", ""},
        {"directv", "502?x=1", ""},
        {"directv", "5%2F", ""},
        {"directv", "502#", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + "|" + c.major);
        const Json::Value request = CVELTMVPDTune::m_MakeJson(c.op, c.major);
        if (*c.url == '\0') {
            EXPECT_TRUE(request.isNull());
            continue;
        }
        EXPECT_EQ(request["module"], "REST");
        EXPECT_EQ(request["func"], "send");
        EXPECT_EQ(request["params"], ParseJson(std::string(R"({"requrl": ")") + c.url +
                                               R"(", "Method": "GET", "smartHdParam": {"isUse": false}})"));
    }
}

}  // namespace
