/*
 * Checks how CVELTTVStatus derives values from the settings, the operator configuration and the
 * platform. Each test merges JSON over the virtual TV's profile, then reads the shared singleton.
 * UseConfig places a configuration at
 * content_server_client.remote_content_mso.configuration.config and calls InitMSOAPI so the status
 * rereads it. Failure entries in the profile make platform calls fail so that the fallback values
 * can be checked.
 */
#include <gtest/gtest.h>

#include <VELTTVStatus.h>
#include <VirtualTV.h>

#include "TvTestSupport.h"

namespace {

class TVStatusTest : public velttest::TvTest {
protected:
    CVELTTVStatus* Status() { return CVELTTVStatus::GetInstance(); }

    // Lays an operator configuration over the profile and has the TV status reread it.
    void UseConfig(const char* configJson)
    {
        Json::Value merge(Json::objectValue);
        merge["content_server_client"]["remote_content_mso"]["configuration"]["config"] = velttest::ParseJson(configJson);
        Merge(merge);
        Status()->InitMSOAPI();
    }
};

TEST_F(TVStatusTest, LanguageForms)
{
    // The language is the stored value cut at '.', and the accept language is further cut at '_'.
    // For example, "en_US.utf8" gives "en_US" and then "en". A leading underscore, as in "_x", is
    // not cut.
    const struct {
        const char* stored;
        const char* lang;
        const char* acceptLang;
    } cases[] = {
        {"en_US.utf8", "en_US", "en"},
        {"ko_KR", "ko_KR", "ko"},
        {"_x.utf8", "_x", "_x"},
        {"fr", "fr", "fr"},
    };
    for (const auto& c : cases) {
        Json::Value merge(Json::objectValue);
        merge["settings"]["db/menu_widget/language"] = c.stored;
        Merge(merge);
        EXPECT_EQ(Status()->GetLang(), c.lang) << c.stored;
        EXPECT_EQ(Status()->GetAcceptLang(), c.acceptLang) << c.stored;
    }
    // A null setting gives an empty language and logs that the read string was NULL.
    Merge(velttest::ParseJson(R"({"settings": {"db/menu_widget/language": null}})"));
    EXPECT_EQ(Status()->GetLang(), "");
    EXPECT_TRUE(LogContains("retStr is NULL!!"));
}

TEST_F(TVStatusTest, TimeOffsetText)
{
    const struct {
        long offset;
        const char* text;
    } cases[] = {{9 * 3600, "+0900"},       {-(3 * 3600 + 1800), "-0330"}, {5 * 3600 + 45 * 60, "+0545"},
                 {0, "+0000"},              {-1800, "-0030"},              {-12 * 3600, "-1200"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CVELTTVStatus::FormatTimeOffset(c.offset), c.text) << c.offset;
    }
    // Whatever the current offset is, its text has the 5-character sign-hours-minutes form.
    EXPECT_EQ(Status()->GetTimeOffset().size(), 5u);
}

TEST_F(TVStatusTest, OperatorConfiguration)
{
    // The additional-info field is itself a JSON string; the lineup is read from its strLineUpID.
    UseConfig(R"({"source": 13, "strHeadend": "HE1", "strDeviceType": "STB",
                  "str_additional_info_with_json_format": "{\"strLineUpID\": \"LU-9\"}"})");
    EXPECT_TRUE(Status()->IsMBRSource());
    EXPECT_EQ(Status()->getSource(), 13);
    EXPECT_EQ(Status()->GetHeadend(), "HE1");
    EXPECT_EQ(Status()->GetDeviceType(), "STB");
    EXPECT_EQ(Status()->GetLineup(), "LU-9");

    // Sources 12 and 17 are not MBR, whereas 13 and 16 are.
    for (int source : {12, 17}) {
        UseConfig(("{\"source\": " + std::to_string(source) + "}").c_str());
        EXPECT_FALSE(Status()->IsMBRSource()) << source;
    }
    // Additional info that cannot be parsed leaves the lineup empty and logs a parse error.
    UseConfig(R"({"source": 16, "str_additional_info_with_json_format": "not json"})");
    EXPECT_TRUE(Status()->IsMBRSource());
    EXPECT_EQ(Status()->GetHeadend(), "");
    EXPECT_EQ(Status()->GetLineup(), "");
    EXPECT_TRUE(LogContains("json reader parse error"));

    // An answer without "config" keeps the previous configuration.
    Merge(velttest::ParseJson(R"({"content_server_client": {"remote_content_mso": {"configuration": {"other": 1}}}})"));
    Status()->InitMSOAPI();
    // The source stays 16 from the previous UseConfig because the answer lacked "config".
    EXPECT_EQ(Status()->getSource(), 16);
    EXPECT_TRUE(LogContains("get RemoteContentConfig error"));
}

TEST_F(TVStatusTest, ConfigurationFollowsTheSettingsKey)
{
    UseConfig(R"({"source": 1})");
    Merge(velttest::ParseJson(
        R"({"content_server_client": {"remote_content_mso": {"configuration": {"config": {"source": 14}}}}})"));
    // Changing db/mw/mso_config alone makes the status reread the configuration, with no
    // InitMSOAPI call. The wait lets that notification run before the source is read.
    Merge(velttest::ParseJson(R"({"settings": {"db/mw/mso_config": "changed"}})"));
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(Status()->getSource(), 14);
}

TEST_F(TVStatusTest, PlatformFailuresGiveTheDocumentedDefaults)
{
    // Each of the four platform queries fails. The getters then fall back to MBR support true,
    // product type 1, disclaimer agreement 0 and an empty line id.
    Merge(velttest::ParseJson(R"({"failures": {"system_info_get_custom_bool": -5, "system_info_get_custom_int": -5,
        "system_settings_get_value_int": -5, "system_info_get_value_string": -5}})"));
    EXPECT_TRUE(Status()->GetMBRSupport());
    EXPECT_EQ(Status()->GetProductType(), 1);
    EXPECT_EQ(Status()->GetDefaultdisclaimeragree(), 0);
    EXPECT_EQ(Status()->GetVclineid(), "");
    Merge(velttest::ParseJson(R"({"failures": {"BCAPI::GetRemoteContentAPI": -1}})"));
    EXPECT_EQ(Status()->GetBrisenaVersion(), "");
    EXPECT_TRUE(LogContains("GetRemoteContentAPI is NULL !!"));
}

}  // namespace
