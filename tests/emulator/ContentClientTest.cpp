// The content-server client (BCAPI), the sign-in service and the content-service
// policy library: profile answers, availability, injected failures, recordings.
#include "TvTestSupport.h"

#include <BCAPI.h>
#include <VirtualTV.h>
#include <comss.h>
#include <sso.h>

#include <cstdlib>
#include <functional>

namespace {

using velttest::ParseJson;

class ContentClientTest : public velttest::TvTest {};

Json::Value Parsed(const std::string& text) { return ParseJson(text); }

TEST_F(ContentClientTest, ObjectsAnswerFromTheProfileAndRecordTheirCalls)
{
    // The full list is text that is not valid JSON, the tunable list is null, deep_link is false,
    // and P1 is the largest 64-bit unsigned value, so that it can be checked to come through
    // whole.
    LoadProfile(ParseJson(R"({"content_server_client": {
        "remote_content_mso": {"full_channel_list": "not json {", "tunable_channel_list": null},
        "virtual_channels": {"deep_link": false},
        "match_finder": {"program_ids": {"P1": 18446744073709551615, "P2": 7}}}})"));
    std::string text;
    ASSERT_NE(BCAPI::GetRemoteContentAPI(), nullptr);
    ASSERT_TRUE(BCAPI::GetRemoteContentAPI()->GetVersion(text));
    EXPECT_EQ(text, "T-KORVALEN-2.4.1");

    IBCRemoteContentMSO* mso = BCAPI::GetRemoteContentMSOAPI();
    ASSERT_NE(mso, nullptr);
    ASSERT_TRUE(mso->GetConfiguration(R"({"activityID":0})", text));
    // The configuration answer nests a second JSON document inside a string member, so it is
    // parsed twice.
    const Json::Value config = Parsed(text)["config"];
    EXPECT_EQ(config["source"], 0);
    EXPECT_EQ(Parsed(config["str_additional_info_with_json_format"].asString())["strLineUpID"], "USA-OTA98052");
    ASSERT_TRUE(mso->GetFullChannelList("{}", text));
    EXPECT_EQ(text, "not json {");  // a text answer is handed over as it stands
    text = "untouched";
    // A null answer in the profile makes the call return false and leave the output text as it
    // was.
    EXPECT_FALSE(mso->GetTunableChannelList("{}", text));
    EXPECT_EQ(text, "untouched");

    IBCVirtualChannels* channels = BCAPI::GetVirtualChannelsAPI();
    ASSERT_NE(channels, nullptr);
    ASSERT_TRUE(channels->GetServiceIdOfProviderService(R"({"onTvProviderId":"p"})", text));
    EXPECT_TRUE(Parsed(text).isMember("TCServiceId"));
    // deep_link false in the profile makes SetDeepLink answer false.
    EXPECT_FALSE(channels->SetDeepLink(R"({"linkType":"x"})"));

    IBCMatchFinder* finder = BCAPI::GetMatchFinder();
    ASSERT_NE(finder, nullptr);
    uint64_t id = 0;
    ASSERT_TRUE(finder->ProgramIdToServiceId(0, "P1", id));
    // P1's value equals UINT64_MAX, so the full 64 bits reach the caller.
    EXPECT_EQ(id, UINT64_MAX);
    id = 5;
    // An id absent from program_ids answers false and leaves the output id at 5.
    EXPECT_FALSE(finder->ProgramIdToServiceId(3, "P3", id));
    EXPECT_EQ(id, 5u);
    EXPECT_TRUE(finder->GetTVServiceIdByProgramSourceId(R"({"activityID":0,"program source id":"9"})", text));

    // Nine recorded calls: GetVersion, GetConfiguration, both channel lists, the provider service
    // id, SetDeepLink, two ProgramIdToServiceId calls and the program source id lookup. The BCAPI
    // getters are not recorded. Index 3 is the null tunable list, and index 7 is the P3 lookup,
    // whose first argument 3 is stored as reserved.
    const Json::Value calls = Observe("content_server_client_calls");
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0]["operation"], "IBCRemoteContent::GetVersion");
    // A call that takes no request text gets no request member at all.
    EXPECT_FALSE(calls[0].isMember("request"));
    EXPECT_EQ(calls[1]["operation"], "IBCRemoteContentMSO::GetConfiguration");
    EXPECT_EQ(calls[1]["request"], R"({"activityID":0})");
    EXPECT_EQ(calls[3]["result"], false);
    EXPECT_EQ(calls[5]["operation"], "IBCVirtualChannels::SetDeepLink");
    EXPECT_EQ(calls[5]["request"], R"({"linkType":"x"})");
    EXPECT_EQ(calls[7]["request"], "P3");
    EXPECT_EQ(calls[7]["reserved"], 3);
    // Reset clears the record of calls.
    veltemu::Reset();
    EXPECT_TRUE(Observe("content_server_client_calls").empty());
}

TEST_F(ContentClientTest, UnavailableOrFailingObjectsAreNull)
{
    // Each case pairs the profile key of an object, the getter name used as a failure key, and a
    // probe that asks whether the getter returns an object.
    const struct {
        const char* object;
        const char* getter;
        std::function<bool()> present;
    } cases[] = {
        {"remote_content", "BCAPI::GetRemoteContentAPI", [] { return BCAPI::GetRemoteContentAPI() != nullptr; }},
        {"remote_content_mso", "BCAPI::GetRemoteContentMSOAPI",
         [] { return BCAPI::GetRemoteContentMSOAPI() != nullptr; }},
        {"virtual_channels", "BCAPI::GetVirtualChannelsAPI",
         [] { return BCAPI::GetVirtualChannelsAPI() != nullptr; }},
        {"match_finder", "BCAPI::GetMatchFinder", [] { return BCAPI::GetMatchFinder() != nullptr; }},
    };
    // For each object: present by default, absent when the profile marks it unavailable, absent
    // when its getter has an injected failure, and present again after Reset, which drops merged
    // changes.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.present()) << c.object;
        Json::Value unavailable;
        unavailable["content_server_client"][c.object]["available"] = false;
        Merge(unavailable);
        EXPECT_FALSE(c.present()) << c.object;
        veltemu::Reset();
        Json::Value failing;
        failing["failures"][c.getter] = -1;
        Merge(failing);
        EXPECT_FALSE(c.present()) << c.getter;
        veltemu::Reset();
        EXPECT_TRUE(c.present()) << c.object;
    }
    // An object a profile gives is available unless it says otherwise; one it omits is not.
    LoadProfile(ParseJson(R"({"base": "empty",
                              "content_server_client": {"match_finder": {"program_ids": {}}}})"));
    EXPECT_NE(BCAPI::GetMatchFinder(), nullptr);
    EXPECT_EQ(BCAPI::GetRemoteContentMSOAPI(), nullptr);
}

TEST_F(ContentClientTest, InjectedOperationFailuresAnswerFalseAndAreRecorded)
{
    // Failures are keyed by operation name, and each code is recorded on the failing call.
    Merge(ParseJson(R"({"failures": {"IBCRemoteContentMSO::GetConfiguration": -1,
                                     "IBCMatchFinder::ProgramIdToServiceId": -2}})"));
    std::string text = "untouched";
    EXPECT_FALSE(BCAPI::GetRemoteContentMSOAPI()->GetConfiguration("{}", text));
    // An injected failure leaves the output text untouched, just like a null answer.
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(BCAPI::GetRemoteContentMSOAPI()->GetFullChannelList("{}", text));
    // P is added so that the false answer that follows comes from the injected failure and not
    // from an unknown id.
    Merge(ParseJson(R"({"content_server_client": {"match_finder": {"program_ids": {"P": 1}}}})"));
    uint64_t id = 0;
    EXPECT_FALSE(BCAPI::GetMatchFinder()->ProgramIdToServiceId(0, "P", id));

    const Json::Value calls = Observe("content_server_client_calls");
    // Three calls: the configuration call, the full channel list and the lookup; only failing
    // calls carry a failure member.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["failure"], -1);
    EXPECT_FALSE(calls[1].isMember("failure"));
    EXPECT_EQ(calls[2]["failure"], -2);
    // The hit counter counts how often each failure key was used.
    EXPECT_EQ(Observe("failures")["hits"]["IBCRemoteContentMSO::GetConfiguration"], 1);
}

// The default profile is logged in with a non-empty token; a null out-pointer gives
// SSO_ERROR_FAILED for both calls.
TEST_F(ContentClientTest, SigninAnswersStateAndToken)
{
    int state = -1;
    char* token = nullptr;
    ASSERT_EQ(sso_get_login_state(&state), SSO_ERROR_NONE);
    EXPECT_EQ(state, SSO_LOGIN_STATE_LOGGED_IN);
    ASSERT_EQ(sso_get_auth_token(&token), SSO_ERROR_NONE);
    EXPECT_STRNE(token, "");
    free(token);
    EXPECT_EQ(sso_get_login_state(nullptr), SSO_ERROR_FAILED);
    EXPECT_EQ(sso_get_auth_token(nullptr), SSO_ERROR_FAILED);

    // A null auth_token removes the token, so the call fails and leaves token as nullptr.
    Merge(ParseJson(R"({"signin": {"login_state": 0, "auth_token": null}})"));
    ASSERT_EQ(sso_get_login_state(&state), SSO_ERROR_NONE);
    EXPECT_EQ(state, SSO_LOGIN_STATE_LOGGED_OUT);
    token = nullptr;
    EXPECT_EQ(sso_get_auth_token(&token), SSO_ERROR_FAILED);
    EXPECT_EQ(token, nullptr);

    // An injected failure code such as -7 is returned as it stands, while the token merged in the
    // same step is still answered.
    Merge(ParseJson(R"({"signin": {"auth_token": "t-1"}, "failures": {"sso_get_login_state": -7}})"));
    EXPECT_EQ(sso_get_login_state(&state), -7);
    ASSERT_EQ(sso_get_auth_token(&token), SSO_ERROR_NONE);
    EXPECT_STREQ(token, "t-1");
    free(token);
}

TEST_F(ContentClientTest, ComssAnswersTagsByService)
{
    // Null removes the "contents" tag from the default set, and Reset restores it.
    Merge(ParseJson(R"({"comss": {"tags": {"api": "tg-1", "contents": null}}})"));
    char* tag = nullptr;
    ASSERT_EQ(comss_get_target_group_tag_by_service("api", &tag), COMSS_ERROR_NONE);
    EXPECT_STREQ(tag, "tg-1");
    free(tag);
    tag = nullptr;
    EXPECT_EQ(comss_get_target_group_tag_by_service("contents", &tag), COMSS_ERROR_NOT_FOUND);  // deleted
    EXPECT_EQ(comss_get_target_group_tag_by_service("music", &tag), COMSS_ERROR_NOT_FOUND);
    EXPECT_EQ(comss_get_target_group_tag_by_service(nullptr, &tag), COMSS_ERROR_NOT_FOUND);
    // Unlike the sign-in calls, a null out-pointer here gives COMSS_ERROR_NOT_FOUND, and tag stays
    // nullptr.
    EXPECT_EQ(comss_get_target_group_tag_by_service("api", nullptr), COMSS_ERROR_NOT_FOUND);
    EXPECT_EQ(tag, nullptr);

    veltemu::Reset();
    ASSERT_EQ(comss_get_target_group_tag_by_service("contents", &tag), COMSS_ERROR_NONE);  // the default's
    free(tag);
    Merge(ParseJson(R"({"failures": {"comss_get_target_group_tag_by_service": -9}})"));
    EXPECT_EQ(comss_get_target_group_tag_by_service("contents", &tag), -9);
}

}  // namespace
