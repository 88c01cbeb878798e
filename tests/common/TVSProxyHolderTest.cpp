/*
 * Runs CVELTTVSProxyHolder against a TV service whose source-control proxy creation is made to
 * fail by a loaded profile, then lifts the failure. The holder must log the failure and keep its
 * navigation proxy, then make the missing proxy on its next check. It must also release every
 * proxy it made when it leaves scope.
 */
#include <gtest/gtest.h>

#include <VELTTVSProxyHolder.h>

#include "TvTestSupport.h"

namespace {

using velttest::ParseJson;

class TVSProxyHolderTest : public velttest::TvTest {
protected:
    Json::Value Proxies() { return Observe("tv_service")["proxies"]; }
};

TEST_F(TVSProxyHolderTest, RecoversFromALateTVServiceAndReleasesWhatItMade)
{
    const Json::Value before = Proxies();
    {
        LoadProfile(ParseJson(R"({"failures": {"CreateSourceControl": -1}})"));
        CVELTTVSProxyHolder holder("TUNEHELPER CreateSourceControl fail!");
        EXPECT_FALSE(holder.m_create());
        EXPECT_TRUE(LogContains("TUNEHELPER CreateSourceControl fail!"));
        EXPECT_EQ(holder.m_SourceControl(), nullptr);
        EXPECT_NE(holder.m_ServiceNavigation(), nullptr);
        EXPECT_FALSE(holder.m_checkSourceControlproxy());
        EXPECT_TRUE(LogContains("src_ctrl_proxy create fails!!"));

        // The TV service is up now: the next use makes the proxy.
        LoadProfile(ParseJson("{}"));
        EXPECT_TRUE(holder.m_checkSourceControlproxy());
        ESource eSource = SOURCE_TYPE_MAX;
        EXPECT_TRUE(holder.m_getCurrentTVSource(eSource));
        EXPECT_EQ(eSource, SOURCE_TYPE_TV);
        // Each proxy count observed from tv_service grows by exactly one while the holder lives,
        // so the retry made one proxy and did not duplicate the other.
        EXPECT_EQ(Proxies()["source_control"].asInt(), before["source_control"].asInt() + 1);
        EXPECT_EQ(Proxies()["service_navigation"].asInt(), before["service_navigation"].asInt() + 1);
    }
    // After the holder's scope closes, the counts equal the starting snapshot and no destroy was
    // reported bad.
    EXPECT_EQ(Proxies(), before);
    EXPECT_EQ(Observe("tv_service")["bad_destroys"].asInt(), 0);
}

}  // namespace
