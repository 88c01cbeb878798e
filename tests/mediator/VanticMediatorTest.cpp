/*
 * Exercises the Vantic mediator: CallVanticAPI request checks, passing request text through to the
 * content server client, answers when client parts are unavailable or failing, the channel type
 * choice, and the building and caching of the normalised channel list in VELTVantic. LoadProfile
 * swaps the emulator's profile, and UseTv composes one from the IP control setting, device type
 * and source. Client calls are checked through the emulator's "content_server_client_calls" log.
 * The channel data is stored for the whole process, so tests that build it either allow for an
 * earlier build or check it against itself.
 */
#include <gtest/gtest.h>

#include <VELTVanticMediator.h>

#include <string>
#include <thread>
#include <vector>

#include "TvTestSupport.h"

namespace {

using velttest::ParseJson;

// Every function here, noSuchFunc included, is checked for params and params.param before any
// client call is made.
const char* const kParamFuncs[] = {
    "getRemoteContentConfig", "getFullChannelList", "getTunableChannelList", "makeTVChannelData",
    "getServiceIdFromOnTVProviderAndService", "getTCServiceIdByProgramSourceID", "setDeepLink", "noSuchFunc",
};

class VanticMediatorTest : public velttest::TvTest {
protected:
    Json::Value Call(const Json::Value& request)
    {
        action act;
        act.jsonRequest = request;
        return CVELTVanticMediator::GetInstance()->CallVanticAPI(act);
    }

    Json::Value Rsp(const std::string& func, const char* param = "{\"activityID\": 7}")
    {
        Json::Value request;
        request["func"] = func;
        // The param is stored as a JSON string holding JSON text, not as a nested object.
        request["params"]["param"] = param;
        Json::Value answer = Call(request);
        EXPECT_EQ(answer["req"], func);
        return answer["rsp"];
    }

    // How often the channel lists were asked for.
    int ListCalls()
    {
        int n = 0;
        for (const Json::Value& call : Observe("content_server_client_calls")) {
            const std::string op = call["operation"].asString();
            // The bool adds 1 for each call to either channel list operation.
            n += op == "IBCRemoteContentMSO::GetFullChannelList" || op == "IBCRemoteContentMSO::GetTunableChannelList";
        }
        return n;
    }

    // A TV receiving over ipControl/deviceType/source, with extra laid over.
    void UseTv(const char* ipControl, const char* deviceType, int source, const char* extra = "{}")
    {
        // Parsed first and then overwritten, so extra cannot override the IP control, device type
        // or source.
        Json::Value profile = ParseJson(extra);
        profile["system_settings"]["string"]["10060"] = ipControl;
        Json::Value& config = profile["content_server_client"]["remote_content_mso"]["configuration"]["config"];
        config["strDeviceType"] = deviceType;
        config["source"] = source;
        LoadProfile(profile);
    }
};

TEST_F(VanticMediatorTest, RequestErrors)
{
    // Without func the answer is a bare func error with no req.
    EXPECT_EQ(Call(ParseJson(R"({"params": {"param": "{}"}})")), ParseJson(R"({"rsp": "func error"})"));
    EXPECT_EQ(Call(ParseJson(R"({"func": "getBrisenaVersion"})")),
              ParseJson(R"({"rsp": "T-KORVALEN-2.4.1", "req": "getBrisenaVersion"})"));
    for (const char* func : kParamFuncs) {
        SCOPED_TRACE(func);
        // The two shapes are params missing and params not being an object; both answer "params
        // error" with req echoed.
        for (const char* request : {R"({"func": "F"})", R"({"func": "F", "params": "x"})"}) {
            Json::Value without = ParseJson(request);
            without["func"] = func;
            EXPECT_EQ(Call(without), ParseJson(std::string(R"({"rsp": "params error", "req": ")") + func + "\"}"));
        }
        Json::Value noParam;
        noParam["func"] = func;
        // A param that is not a string gets its own "param error".
        noParam["params"]["param"] = 5;
        EXPECT_EQ(Call(noParam)["rsp"], "param error");
    }
    // With a valid param, an unknown function passes the checks and answers "error".
    EXPECT_EQ(Rsp("noSuchFunc"), "error");
    // None of the rejected requests reached the client; the one logged call is the version
    // request.
    EXPECT_EQ(Observe("content_server_client_calls").size(), 1u);  // the version only
}

// The app's request text goes through unchanged; the answer text comes back.
TEST_F(VanticMediatorTest, PassesRequestsThrough)
{
    LoadProfile(ParseJson(R"({"content_server_client": {
        "remote_content_mso": {"configuration": {"config": {"source": 9}}, "full_channel_list": "FULL",
                               "tunable_channel_list": "TUNABLE"},
        "virtual_channels": {"provider_service": "PROVIDER", "deep_link": true},
        "match_finder": {"program_source": "SOURCE"}}})"));
    const struct {
        const char* func;
        const char* operation;
        const char* rsp;
    } cases[] = {
        {"getRemoteContentConfig", "IBCRemoteContentMSO::GetConfiguration", R"({"config":{"source":9}})"},
        {"getFullChannelList", "IBCRemoteContentMSO::GetFullChannelList", "FULL"},
        {"getTunableChannelList", "IBCRemoteContentMSO::GetTunableChannelList", "TUNABLE"},
        {"getServiceIdFromOnTVProviderAndService", "IBCVirtualChannels::GetServiceIdOfProviderService", "PROVIDER"},
        {"getTCServiceIdByProgramSourceID", "IBCMatchFinder::GetTVServiceIdByProgramSourceId", "SOURCE"},
        {"setDeepLink", "IBCVirtualChannels::SetDeepLink", "success"},
    };
    // The spacing in the text is unusual on purpose: the recorded request must match it byte for
    // byte, so the mediator forwards the text as it is.
    const char* kParam = "{ \"anything\" : [1, 2] }";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.func);
        EXPECT_EQ(Rsp(c.func, kParam), c.rsp);
        const Json::Value calls = Observe("content_server_client_calls");
        ASSERT_GE(calls.size(), 1u);
        // The last logged call is the one this function caused.
        EXPECT_EQ(calls[calls.size() - 1]["operation"], c.operation);
        EXPECT_EQ(calls[calls.size() - 1]["request"], kParam);
    }
}

TEST_F(VanticMediatorTest, UnavailableOrFailingClient)
{
    const struct {
        const char* func;
        const char* profile;
        const char* rsp;
    } cases[] = {
        {"getBrisenaVersion", R"({"remote_content": {"available": false}})", "error"},
        {"getRemoteContentConfig", R"({"remote_content_mso": {"available": false}})", "error"},
        {"getFullChannelList", R"({"remote_content_mso": {"full_channel_list": null}})", "error"},
        {"getTunableChannelList", R"({"remote_content_mso": {"available": false}})", "error"},
        {"getServiceIdFromOnTVProviderAndService", R"({"virtual_channels": {"available": false}})", "error"},
        {"getTCServiceIdByProgramSourceID", R"({"match_finder": {"available": false}})", "error"},
        {"setDeepLink", R"({"virtual_channels": {"available": false}})", "error- Vantic NOT SUPPORT 4.0"},
        {"setDeepLink", R"({"virtual_channels": {"deep_link": false}})", "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.func) + c.profile);
        Json::Value profile;
        // Each case loads a profile holding only the content_server_client part. setDeepLink gives
        // a different text when virtual channels as a whole are unavailable than when only
        // deep_link fails.
        profile["content_server_client"] = ParseJson(c.profile);
        LoadProfile(profile);
        Json::Value request;
        request["func"] = c.func;
        request["params"]["param"] = "{}";
        EXPECT_EQ(Call(request)["rsp"], c.rsp);
    }
}

TEST_F(VanticMediatorTest, ChannelType)
{
    const struct {
        const char* ipControl;
        const char* deviceType;
        int source;
        int type;
    } cases[] = {
        {"RF", "X", 4, 0},   {"RF", "X", 0, 0},   {"", "P", 4, 0},    {"IP", "Y", 4, 0},  {"MBR", "N", 4, 0},
        {"IP", "X", 0, 0},   {"IP", "X", 4, 2},   {"IP", "ANT", 4, 2}, {"MBR", "X", 4, 1}, {"MBR", "ANT", 4, 1},
        {"", "X", 4, 1},     {"", "ANT", 4, -1},  {"rf", "ANT", 4, -1},
    };
    // Read from the table: "RF" gives 0 whatever the rest; source 0 gives 0; device types P, Y and
    // N give 0; with X or ANT and source 4, "IP" gives 2 and "MBR" gives 1. An empty setting gives
    // 1 with X but -1 with ANT, and lowercase "rf" is not taken as "RF", so it also gives -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ipControl) + "/" + c.deviceType + "/" + std::to_string(c.source));
        UseTv(c.ipControl, c.deviceType, c.source);
        EXPECT_EQ(VELTVantic::GetChannelType(), c.type);
    }
}

// The normalised list for aerial, remote and DVB aerial televisions.
TEST_F(VanticMediatorTest, MakesTheChannelList)
{
    // The tunable list has two entries, the second without a channel number, icon or url index.
    // The full list has one entry, and the match finder answers TCServiceId 4099.
    const char* kLists = R"({"content_server_client": {"remote_content_mso": {
        "tunable_channel_list": {"channel_array": [
            {"str_channel_name": "KING", "str_channel_number": "5-1", "str_major": "5", "str_minor": "1",
             "str_icon_url": "http://i/5", "str_program_source_id": "SH003829110000", "str_url_index": "u5"},
            {"str_channel_name": "KIRO", "str_major": "7", "str_minor": "1", "str_program_source_id": "P7"}]},
        "full_channel_list": {"channel_array": [
            {"str_channel_name": "BOX", "str_major": "502", "str_minor": "0", "str_program_source_id": "B502"}]}},
        "match_finder": {"program_source": {"TCServiceId": "4099"}}}})";
    const struct {
        const char* name;
        const char* ipControl;
        const char* dtvType;  // system_info int 333, or none
        // Aerial builds from the tunable list, and the missing number becomes major-minor, "7-1".
        // Remote builds from the full list and leaves ch_number empty. DVB aerial takes ch_number
        // from the TV service record, "5" for both entries. Absent icon and url values come out as
        // null.
        const char* entries;
    } cases[] = {
        {"aerial", "RF", "0", R"([
            {"ch_type": "RF", "ch_name": "KING", "ch_number": "5-1", "icon_url": "http://i/5", "major": "5",
             "minor": "1", "source_id": "SH003829110000", "url_index": "u5", "virtual_svc_id": ""},
            {"ch_type": "RF", "ch_name": "KIRO", "ch_number": "7-1", "icon_url": null, "major": "7",
             "minor": "1", "source_id": "P7", "url_index": null, "virtual_svc_id": ""}])"},
        {"remote", "MBR", nullptr, R"([
            {"ch_type": "MBR", "ch_name": "BOX", "ch_number": "", "icon_url": null, "major": "502",
             "minor": "0", "source_id": "B502", "url_index": null, "virtual_svc_id": ""}])"},
        // Numbers from the TV service's record of the matched service 4099 (channel 5-1).
        {"DVB aerial", "RF", "2", R"([
            {"ch_type": "RF", "ch_name": "KING", "ch_number": "5", "icon_url": "http://i/5", "major": "5",
             "minor": "1", "source_id": "SH003829110000", "url_index": "u5", "virtual_svc_id": ""},
            {"ch_type": "RF", "ch_name": "KIRO", "ch_number": "5", "icon_url": null, "major": "7",
             "minor": "1", "source_id": "P7", "url_index": null, "virtual_svc_id": ""}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value extra = ParseJson(kLists);
        if (c.dtvType != nullptr) {
            // Set only when a DTV type is given; the remote case leaves system_info unset.
            extra["system_info"]["int"]["333"] = std::stoi(c.dtvType);
        }
        UseTv(c.ipControl, "X", 4, extra.toStyledString().c_str());
        const Json::Value before = Observe("tv_service");
        VELTVantic::makeTVChannelData();
        EXPECT_EQ(ParseJson(VELTVantic::TVChannelData())["channel_array"], ParseJson(c.entries));
        const Json::Value after = Observe("tv_service");
        // Only the DVB aerial case uses the TV service, with two destroy calls for its two
        // entries; the others cause none.
        EXPECT_EQ(after["destroy_calls"].asInt() - before["destroy_calls"].asInt(),
                  std::string(c.name) == "DVB aerial" ? 2 : 0);
    }
}

TEST_F(VanticMediatorTest, FailedListKeepsTheChannelData)
{
    UseTv("RF", "X", 4, R"({"content_server_client": {"remote_content_mso": {
        "tunable_channel_list": {"channel_array": [{"str_channel_number": "9"}]}}}})");
    VELTVantic::makeTVChannelData();
    const std::string built = VELTVantic::TVChannelData();
    ASSERT_NE(built.find("\"9\""), std::string::npos);
    // The list is null, the list is not JSON, and the client is unavailable; each must leave the
    // stored channel data as built.
    for (const char* mso : {R"({"tunable_channel_list": null})", R"({"tunable_channel_list": "not json"})",
                            R"({"available": false})"}) {
        SCOPED_TRACE(mso);
        Json::Value profile;
        profile["content_server_client"]["remote_content_mso"] = ParseJson(mso);
        // Only the IP control setting is reloaded as RF, so the aerial path is taken again.
        profile["system_settings"]["string"]["10060"] = "RF";
        LoadProfile(profile);
        VELTVantic::makeTVChannelData();
        EXPECT_EQ(VELTVantic::TVChannelData(), built);
    }
}

// Concurrent first requests build the list once; later ones answer from memory.
TEST_F(VanticMediatorTest, ChannelDataIsBuiltOnce)
{
    UseTv("RF", "X", 4, R"({"content_server_client": {"remote_content_mso": {
        "tunable_channel_list": {"channel_array": [{"str_channel_number": "3"}]}}}})");
    // The data is kept for the whole process; if an earlier test already built it, no list fetch
    // is expected here.
    const bool bFresh = VELTVantic::TVChannelData().empty();
    std::vector<std::thread> threads;
    std::vector<Json::Value> answers(4);
    for (size_t i = 0; i < answers.size(); ++i) {
        // Four threads ask at once, and each answer must equal the one stored text.
        threads.emplace_back([&, i] { answers[i] = Rsp("makeTVChannelData"); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // At most one list fetch across all four requests: one when fresh, none otherwise.
    EXPECT_EQ(ListCalls(), bFresh ? 1 : 0);
    const std::string text = VELTVantic::TVChannelData();
    ASSERT_FALSE(text.empty());
    for (const Json::Value& answer : answers) {
        EXPECT_EQ(answer, text);
    }
    // A later request answers from memory, so the fetch count below stays the same.
    EXPECT_EQ(Rsp("makeTVChannelData"), text);
    EXPECT_EQ(ListCalls(), bFresh ? 1 : 0);
}

}  // namespace
