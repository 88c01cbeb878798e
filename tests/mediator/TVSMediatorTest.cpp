/*
 * Exercises the TV-service mediator singleton both through its JSON entry point, CallTVSAPI, and
 * through direct methods, against a virtual TV whose behaviour comes from a loaded profile. SetUp
 * loads the channel profile, and cases that Merge extra settings (failures, source state, current
 * source) reload it afterwards so the next case starts from the same channel list. Each check
 * compares the JSON answer, the calls the virtual TV service recorded, or text in the log. Virtual
 * TV state changed by one call, such as a deactivated source, stays in place for later calls in
 * the same test until a profile is loaded again.
 */
#include <gtest/gtest.h>

#include <VELTTVSMediator.h>
#include <VirtualTV.h>

#include "TvChannelsFixture.h"
#include "TvTestSupport.h"

namespace {

using velttest::ParseJson;

class TVSMediatorTest : public velttest::TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        // The channel profile must be loaded before any call, since the expected service ids, such
        // as 4097, 4098 and 16, and the current source all come from it.
        LoadProfile(ParseJson(velttest::kTvChannelsProfile));
    }

    // Every test talks to the same shared instance, so only the virtual TV profile separates one
    // test from another.
    static CVELTTVSMediator* Mediator() { return CVELTTVSMediator::GetInstance(); }

    // The request text becomes the jsonRequest of an otherwise default action, so no caller name
    // is set.
    Json::Value Call(const std::string& text)
    {
        action act;
        act.jsonRequest = ParseJson(text);
        return Mediator()->CallTVSAPI(act);
    }

    // Recorded calls pass through WithoutResults before comparison, so the expectations list only
    // the call name and its arguments.
    Json::Value Calls() { return velttest::WithoutResults(Observe("tv_service_calls")); }
};

TEST_F(TVSMediatorTest, AnswersEveryRequestShape)
{
    // A missing "func" gives a bare "func error" with no "req"; absent or non-object "params", or
    // an unknown name, gives rsp false. For getCurrentSourceInfo, type 1 and type 2 answer 0 here,
    // while no type or type 3 answers -1 and logs "Invalid eType".
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"({"params": {}})", R"({"rsp": "func error"})"},
        {R"({"func": "setSource"})", R"({"rsp": false, "req": "setSource"})"},
        {R"({"func": "setSource", "params": [1]})", R"({"rsp": false, "req": "setSource"})"},
        {R"({"func": "noSuch", "params": {}})", R"({"rsp": false, "req": "noSuch"})"},
        {R"({"func": "getCurrentSourceInfo", "params": {}})", R"({"rsp": -1, "req": "getCurrentSourceInfo"})"},
        {R"({"func": "getCurrentSourceInfo", "params": {"type": 1}})", R"({"rsp": 0, "req": "getCurrentSourceInfo"})"},
        {R"({"func": "getCurrentSourceInfo", "params": {"type": 2}})", R"({"rsp": 0, "req": "getCurrentSourceInfo"})"},
        {R"({"func": "getCurrentSourceInfo", "params": {"type": 3}})", R"({"rsp": -1, "req": "getCurrentSourceInfo"})"},
        {R"({"func": "setService", "params": {"Appid": "a"}})", R"({"rsp": false, "req": "setService"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Call(c.request), ParseJson(c.answer));
    }
    EXPECT_TRUE(LogContains("Invalid eType"));
}

// Type 1 reports the TV-service source number and type 2 the platform number. The platform value
// is -1 whenever the source is inactive (state -1) or, like source 5, has no platform equivalent,
// while type 1 still reports 0 or 5.
TEST_F(TVSMediatorTest, CurrentSourceInPlatformNumberingNeedsAnActiveConvertibleSource)
{
    const struct {
        const char* profile;
        int tvs;  // type 1
        int pl;   // type 2
        const char* log;
    } cases[] = {
        {R"({"tv_service": {"source_state": -1}})", 0, -1, "eCurrentSourceState = SOURCE_STATE_NONE"},
        {R"({"tv_service": {"current_source": 5}})", 5, -1, "Can't convert from eTVSSource = 5 to PL_WINDOW_SOURCE"},
        {R"({"failures": {"GetSourceState": -1}})", 0, -1, "Get GetSourceState failed"},
        {R"({"failures": {"GetCurrentSource": -1}})", -1, -1, "GetCurrentSourceInfo failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // Merge lays the case's settings over the channel profile; the reload at the end of the
        // loop removes them again.
        Merge(ParseJson(c.profile));
        EXPECT_EQ(Mediator()->m_getCurrentSourceInfo(RESULT_TYPE_TVS), c.tvs);
        EXPECT_EQ(Mediator()->m_getCurrentSourceInfo(RESULT_TYPE_PL), c.pl);
        EXPECT_TRUE(LogContains(c.log));
        LoadProfile(ParseJson(velttest::kTvChannelsProfile));
    }
}

// ESource 32 is refused before the TV service is called, while 31 goes through. In both cases the
// given Appid is dropped and the call always carries "NoAppId".
TEST_F(TVSMediatorTest, SetSourceChecksTheRangeAndAlwaysPassesNoAppId)
{
    EXPECT_EQ(Call(R"({"func": "setSource", "params": {"ESource": 32, "Appid": "org.example"}})")["rsp"], false);
    EXPECT_TRUE(LogContains("SetSource failed eTVSource= 32 is invalid"));
    EXPECT_EQ(Calls().size(), 0u);

    EXPECT_EQ(Call(R"({"func": "setSource", "params": {"ESource": 31, "Appid": "org.example"}})")["rsp"], true);
    EXPECT_EQ(Calls(), ParseJson(R"([{"call": "SetSource", "source": 31, "app_id": "NoAppId"}])"));

    // Without "ESource" the TV service is asked for -1, which it refuses.
    EXPECT_EQ(Call(R"({"func": "setSource", "params": {}})")["rsp"], false);
}

// Serviceid text is parsed in any base: "0x10" becomes 16 and "4098" stays 4098. The request's
// Appid is passed through unchanged.
TEST_F(TVSMediatorTest, SetServiceParsesAnyBaseAndHandsOverTheAppId)
{
    EXPECT_EQ(Call(R"({"func": "setService", "params": {"Serviceid": "0x10", "Appid": "org.example"}})")["rsp"], true);
    EXPECT_EQ(Calls(), ParseJson(R"([{"call": "SetService", "service_id": 16, "app_id": "org.example"}])"));

    // Not on the TV source: the source is switched together with the service.
    veltemu::Reset();
    // With current source 5 the mediator issues one SetSource carrying platform source 0 and the
    // service id together, instead of a separate SetService.
    Merge(ParseJson(R"({"tv_service": {"current_source": 5}})"));
    EXPECT_EQ(Call(R"({"func": "setService", "params": {"Serviceid": "4098"}})")["rsp"], true);
    EXPECT_EQ(Calls(), ParseJson(R"([{"call": "SetSource", "source": 0, "service_id": 4098, "app_id": "NoAppId"}])"));
    EXPECT_TRUE(LogContains("Current source is not TV, ePLSource = 0"));
}

// FetchParam lists tag numbers to return; WhereParam maps tag numbers to match values, given as
// text or as numbers. A match answers a JSON text in which tag 12 comes back as a decimal string
// ("0x1001" gives "4097"), 13 and 2 as numbers, and 8 as a boolean. No match, a non-array
// FetchParam, a text tag, or an array WhereParam all answer false.
TEST_F(TVSMediatorTest, FindServiceReadsEachFetchedTagByItsType)
{
    const struct {
        const char* params;
        const char* rsp;  // JSON of the answer's text, or false
    } cases[] = {
        {R"({"FetchParam": [12, 13, 16, 69, 90, 8], "WhereParam": {"13": "7", "14": 2}})",
         R"({"12": "4098", "13": 7, "16": "KOMO 2"})"},
        {R"({"FetchParam": [12, 16, 69, 90, 8, 2], "WhereParam": {"12": "0x1001"}})",
         R"({"12": "4097", "16": "KOMO", "69": "Zürich 7", "90": "komo-hd", "8": true, "2": 7})"},
        {R"({"FetchParam": [12], "WhereParam": {"16": "NOID"}})", R"({})"},
        // Unknown or out-of-range tags are skipped, in both lists.
        {R"({"FetchParam": [12, 0, 500, -3], "WhereParam": {"200": 1, "-5": 1, "58": 1, "13": 9}})",
         R"({"12": "16"})"},
        // What converts of an invalid name is kept.
        {R"({"FetchParam": [16], "WhereParam": {"13": 9}})", R"({"16": "A"})"},
        {R"({"FetchParam": 12})", "false"},
        {R"({"FetchParam": ["12"]})", "false"},
        {R"({"FetchParam": [12], "WhereParam": {"13": 99}})", "false"},
        {R"({"WhereParam": [1]})", "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        const Json::Value answer = Call(std::string(R"({"func": "findService", "params": )") + c.params + "}");
        ASSERT_EQ(answer["req"], "findService");
        if (std::string(c.rsp) == "false") {
            EXPECT_EQ(answer["rsp"], false);
        } else {
            ASSERT_TRUE(answer["rsp"].isString());
            EXPECT_EQ(ParseJson(answer["rsp"].asString()), ParseJson(c.rsp));
        }
    }
    // The log shows that tag 500 is rejected as unknown rather than silently dropped, and that a
    // name conversion failed while its partial result was still kept.
    EXPECT_TRUE(LogContains(" 500 is unknow type"));
    EXPECT_TRUE(LogContains("iconv failed"));
}

// SetSourcenMajor and SetSourcenSeek change the platform source directly, without a JSON request.
TEST_F(TVSMediatorTest, SourceSwitchesFromTheTVSource)
{
    // Already current: nothing is asked of the TV service.
    EXPECT_TRUE(Mediator()->SetSourcenMajor(PL_WINDOW_SOURCE_TV, 7));
    EXPECT_TRUE(LogContains("SetSourcenMajor 0 is equal to vconf 0"));
    EXPECT_EQ(Calls().size(), 0u);

    // Switching to ISP deactivates the TV service, which leaves the virtual source state at -1 for
    // the rest of the test.
    EXPECT_TRUE(Mediator()->SetSourcenMajor(PL_WINDOW_SOURCE_ISP, -1));
    EXPECT_TRUE(LogContains("[ISPSource] : SetSource to ISP Source : [48]"));
    EXPECT_EQ(Calls(), ParseJson(R"([{"call": "DeactivateSource"}])"));
    EXPECT_EQ(Observe("tv_service")["source_state"], -1);

    // With the TV service inactive there is no current source to switch from.
    EXPECT_FALSE(Mediator()->SetSourcenSeek(PL_WINDOW_SOURCE_NOT_TVSERVICE, PL_WINDOW_SEEK_NONE));
    EXPECT_TRUE(LogContains("set source fail!"));

    // This profile holds only the failure, so the TV service is active again and DeactivateSource
    // is reached and fails.
    LoadProfile(ParseJson(R"({"failures": {"DeactivateSource": -1}})"));
    EXPECT_FALSE(Mediator()->SetSourcenMajor(PL_WINDOW_SOURCE_NOT_TVSERVICE, -1));
    EXPECT_TRUE(LogContains("DeactivateSource failed "));
}

// 7-0 and 7-1 both resolve to service 4097, 7-2 to 4098, and 9-1 to 16. An inactive source turns
// the tune into SetSource with platform source 0. Unknown channels and a GetOptimumService failure
// make no call at all, and a failed SetService is still recorded, with its failure value.
TEST_F(TVSMediatorTest, SetChannelTunesTheOptimumService)
{
    const struct {
        const char* profile;
        int major;
        int minor;
        bool result;
        const char* calls;
    } cases[] = {
        {"{}", 7, 2, true, R"([{"call": "SetService", "service_id": 4098, "app_id": "NoAppId"}])"},
        {"{}", 7, 0, true, R"([{"call": "SetService", "service_id": 4097, "app_id": "NoAppId"}])"},
        {R"({"tv_service": {"source_state": -1}})", 9, 1, true,
         R"([{"call": "SetSource", "source": 0, "service_id": 16, "app_id": "NoAppId"}])"},
        {"{}", 99, 1, false, "[]"},
        {"{}", 0, 0, false, "[]"},
        {R"({"failures": {"SetService": -1}})", 7, 1, false,
         R"([{"call": "SetService", "service_id": 4097, "app_id": "NoAppId", "failure": -1}])"},
        {R"({"failures": {"GetOptimumService": -1}})", 7, 1, false, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.major) + "-" + std::to_string(c.minor));
        // The profile is reloaded on each pass because earlier cases may have switched the source
        // or recorded calls.
        LoadProfile(ParseJson(velttest::kTvChannelsProfile));
        Merge(ParseJson(c.profile));
        EXPECT_EQ(Mediator()->SetChannel(c.major, c.minor), c.result);
        EXPECT_EQ(Calls(), ParseJson(c.calls));
    }
}

}  // namespace
