/*
 * Drives the V2 tune helper singleton through CallAPI with JSON requests. It checks both the
 * answers and what the virtual TV records: service and source calls, remote-box calls, app
 * launches and content-server calls. Each case reloads the TV with UseTv, and the exact counts
 * checked afterwards assume the records start from that load. Call wraps a request in an action,
 * and Rsp also checks the echoed "req". The tests cover request validation, dispatch by device
 * type and IP control, the country rule for channel number versus programme id, and the zapline
 * checks and branches.
 */
#include <gtest/gtest.h>

#include <VELTTuneHelperV2.h>

#include <string>

#include "TuneTestSupport.h"

namespace {

using velttest::ParseJson;
using velttest::TvShape;

class TuneHelperV2Test : public velttest::TuneTest {
protected:
    Json::Value Call(const Json::Value& request)
    {
        action act;
        act.jsonRequest = request;
        return CVELTTuneHelperV2::GetInstance()->CallAPI(act);
    }

    // Builds the request from the func name and the params text. A wrong "req" echo is recorded as
    // a non-fatal failure, and the "rsp" is still returned.
    Json::Value Rsp(const std::string& func, const std::string& params)
    {
        Json::Value request;
        request["func"] = func;
        request["params"] = ParseJson(params);
        Json::Value answer = Call(request);
        EXPECT_EQ(answer["req"], func);
        return answer["rsp"];
    }
};

TEST_F(TuneHelperV2Test, RequestErrors)
{
    // A missing func gives "func error" without "req". A known func without params gives "param
    // error". Names match case-sensitively, so "setchannel" is unknown. A non-string channelNumber
    // with a null sourceId gives the combined message.
    EXPECT_EQ(Call(ParseJson(R"({"params": {}})")), ParseJson(R"({"rsp": "func error"})"));
    EXPECT_EQ(Call(ParseJson(R"({"func": "setChannel"})")), ParseJson(R"({"rsp": "param error", "req": "setChannel"})"));
    EXPECT_EQ(Call(ParseJson(R"({"func": "setchannel", "params": {}})")),
              ParseJson(R"({"rsp": "function is error", "req": "setchannel"})"));
    EXPECT_EQ(Rsp("setChannel", R"({"channelNumber": 7, "sourceId": null})"), "channelNumber and sourceId error");
}

// Which tuner a device type and IP-control value pick, seen by what each tuner leaves behind.
TEST_F(TuneHelperV2Test, DispatchesByDeviceType)
{
    enum Tuner { RF, MBR, MVPD, RVU, NONE };
    // Only device type "X" reaches the remote tuners. Any other value, including "x", takes the
    // aerial tuner whatever the IP control. With "X", IP control must be exactly "MBR", "IP" or
    // "RVU"; an empty value or "ip" tunes nothing.
    const struct {
        const char* deviceType;
        const char* ipControl;
        Tuner tuner;
    } cases[] = {
        {"ANT", "", RF},  {"ANT", "IP", RF},  {"P", "MBR", RF},  {"x", "IP", RF},
        {"X", "MBR", MBR}, {"X", "IP", MVPD}, {"X", "RVU", RVU}, {"X", "", NONE}, {"X", "ip", NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.deviceType) + "/" + c.ipControl);
        TvShape shape;
        shape.deviceType = c.deviceType;
        shape.ipControl = c.ipControl;
        shape.source = 3;
        // No operator selected: the operator-box tuner switches the source but sends
        // nothing, and answers so.
        UseTv(shape);
        EXPECT_EQ(Rsp("setChannel", R"({"channelNumber": "5-1"})"), c.tuner != NONE && c.tuner != MVPD);

        const Json::Value setServices = TvCalls("SetService");
        const Json::Value setSources = TvCalls("SetSource");
        EXPECT_EQ(setServices.size(), c.tuner == RF ? 1u : 0u);
        if (c.tuner == RF) {
            // 4099 is the service id the loaded TV gives channel "5-1".
            EXPECT_EQ(setServices[0]["service_id"], 4099);
        }
        EXPECT_EQ(Observe("mbr_calls").size(), c.tuner == MBR ? 1u : 0u);
        EXPECT_EQ(setSources.size(), c.tuner == MVPD ? 1u : 0u);
        if (c.tuner == MVPD) {
            EXPECT_EQ(setSources[0]["source"], 3);
            EXPECT_EQ(setSources[0]["app_id"], "NoAppId");
        }
        const Json::Value rvu = Launches("org.vireo.RVUCApp");
        ASSERT_EQ(rvu.size(), c.tuner == RVU ? 1u : 0u);
        if (c.tuner == RVU) {
            // The RVU tune launches the client app with a bundle holding the untouched channel
            // number as shef_value.
            EXPECT_EQ(rvu[0]["bundle"], ParseJson(R"({"shef_type": "tune", "shef_value": "5-1"})"));
        }
        // The viewer opens after aerial and MBR tunes only.
        EXPECT_EQ(Launches("org.vireo.tv-viewer").size(), c.tuner == RF || c.tuner == MBR ? 1u : 0u);
    }
}

TEST_F(TuneHelperV2Test, UnreadableConfigurationTunesNothing)
{
    // Overlay keeps the configuration but sets available to false, so the helper cannot read it.
    // The call answers false, makes no TV-service call and launches nothing.
    UseTv(TvShape(), ParseJson(R"({"content_server_client": {"remote_content_mso": {"available": false}}})"));
    EXPECT_EQ(Rsp("setChannel", R"({"channelNumber": "5"})"), false);
    EXPECT_EQ(Observe("tv_service_calls").size(), 0u);
    EXPECT_EQ(Observe("launches").size(), 0u);
}

TEST_F(TuneHelperV2Test, CountryDecidesWhichIdIsNeeded)
{
    // In the US a non-empty channelNumber is required; elsewhere a non-empty sourceId is. The
    // other field may be empty, and the message is compared verbatim.
    const char* kCountryMessage = "US need to channel number, the other country need to programSourceId";
    const struct {
        const char* country;
        const char* params;
        Json::Value rsp;
    } cases[] = {
        {"US", R"({"channelNumber": "", "sourceId": "EP019283740012"})", kCountryMessage},
        {"US", R"({"channelNumber": "5", "sourceId": ""})", true},
        {"DE", R"({"channelNumber": "5", "sourceId": ""})", kCountryMessage},
        {"DE", R"({"channelNumber": "", "sourceId": "SH003829110000"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + c.params);
        TvShape shape;
        shape.country = c.country;
        UseTv(shape);
        EXPECT_EQ(Rsp("setChannel", c.params), c.rsp);
        // Both routes reach service 4099: channel 5, or the programme id matched to it.
        const Json::Value setServices = TvCalls("SetService");
        // SetService is made only when the answer is true.
        ASSERT_EQ(setServices.size(), c.rsp == true ? 1u : 0u);
        if (c.rsp == true) {
            EXPECT_EQ(setServices[0]["service_id"], 4099);
        }
    }
}

TEST_F(TuneHelperV2Test, LaterRequestKeepsTheEarlierChannelNumber)
{
    TvShape shape;
    shape.deviceType = "X";
    shape.ipControl = "MBR";
    shape.source = 2;
    UseTv(shape);
    EXPECT_EQ(Rsp("setChannel", R"({"channelNumber": "7-1"})"), true);
    // This request has no channelNumber, yet the MBR call below repeats major 7, minor 1. The
    // helper keeps the first request's number between calls, while source type 2 comes from the
    // configuration.
    EXPECT_EQ(Rsp("setChannel", R"({"sourceId": "SH003829110000"})"), true);
    EXPECT_EQ(Observe("mbr_calls"), ParseJson(R"([
        {"major": 7, "minor": 1, "source_type": 2, "result": 1},
        {"major": 7, "minor": 1, "source_type": 2, "result": 1}])"));
}

TEST_F(TuneHelperV2Test, ZaplineParameters)
{
    UseTv(TvShape());
    const struct {
        const char* params;
        const char* rsp;
    } cases[] = {
        {R"({})", "setZaplineChannel linkType error"},
        {R"({"linkType": "CH"})", "setZaplineChannel providerId error"},
        {R"({"linkType": "CH", "providerId": "p", "serviceId": 3})", "setZaplineChannel serviceId error"},
        {R"({"linkType": "CH", "providerId": "p", "serviceId": "s"})", "setZaplineChannel programId error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(Rsp("setZaplineChannel", c.params), c.rsp);
    }
    // No case reaches the content server.
    EXPECT_EQ(Observe("content_server_client_calls").size(), 0u);
}

// "CH" opens the found service in the viewer; another link type sets a deep link.
TEST_F(TuneHelperV2Test, ZaplineOpensOrDeepLinks)
{
    // Left open inside the linkType value, so each case appends its type and the closing quote and
    // brace.
    const char* kParams = R"({"providerId": "prov", "serviceId": "svc", "programId": "prog", "linkType": ")";
    const struct {
        const char* linkType;
        const char* virtualChannels;
        bool rsp;
        bool viewer;
        bool deepLink;
    } cases[] = {
        {"CH", R"({"provider_service": {"TCServiceId": "4099"}, "deep_link": true})", true, true, false},
        {"DL", R"({"provider_service": {"TCServiceId": "4099"}, "deep_link": true})", true, false, true},
        {"DL", R"({"provider_service": {"TCServiceId": "4099"}, "deep_link": false})", false, false, true},
        {"CH", R"({"provider_service": {"TCServiceId": ""}, "deep_link": true})", false, false, false},
        {"CH", R"({"provider_service": null, "deep_link": true})", false, false, false},
        {"CH", R"({"available": false})", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.linkType) + c.virtualChannels);
        Json::Value extra;
        extra["content_server_client"]["virtual_channels"] = ParseJson(c.virtualChannels);
        UseTv(TvShape(), extra);
        EXPECT_EQ(Rsp("setZaplineChannel", std::string(kParams) + c.linkType + "\"}"), c.rsp);

        const Json::Value viewer = Launches("org.vireo.tv-viewer");
        ASSERT_EQ(viewer.size(), c.viewer ? 1u : 0u);
        if (c.viewer) {
            EXPECT_EQ(viewer[0]["bundle"], ParseJson(R"({"svcid": "4099"})"));
        }
        Json::Value deepLinks(Json::arrayValue);
        for (const Json::Value& call : Observe("content_server_client_calls")) {
            // The lookup always sends providerId and serviceId renamed to onTvProviderId and
            // onTvServiceId.
            if (call["operation"] == "IBCVirtualChannels::GetServiceIdOfProviderService") {
                EXPECT_EQ(ParseJson(call["request"].asString()),
                          ParseJson(R"({"onTvProviderId": "prov", "onTvServiceId": "svc"})"));
            }
            if (call["operation"] == "IBCVirtualChannels::SetDeepLink") {
                deepLinks.append(ParseJson(call["request"].asString()));
            }
        }
        ASSERT_EQ(deepLinks.size(), c.deepLink ? 1u : 0u);
        if (c.deepLink) {
            // Built from the found TCServiceId, the three request ids, the link type, an empty
            // cert_flag and the fixed title "zapline".
            EXPECT_EQ(deepLinks[0], ParseJson(R"({"TCServiceId": "4099", "cert_flag": "", "link_type": "DL",
                "program_id": "prog", "provider_id": "prov", "service_id": "svc", "title": "zapline"})"));
        }
    }
}

}  // namespace
