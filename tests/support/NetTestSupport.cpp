/*
 * Starts a loopback HTTP server for each test on a port the system picks, and loads a profile that
 * points the "rtc/db/comss/gpmurl/api" setting at it. TearDown stops the server before the base
 * class removes the test folder.
 */
#include "NetTestSupport.h"

#include <atomic>

namespace velttest {

void NetTest::SetUp()
{
    TvTest::SetUp();
    std::string error;
    // Port 0 lets the system choose a free port, so BaseUrl is only valid after this succeeds.
    ASSERT_TRUE(m_server.Start(0, &error)) << error;
    Json::Value profile(Json::objectValue);
    profile["settings"]["rtc/db/comss/gpmurl/api"] = BaseUrl();
    LoadProfile(profile);
}

void NetTest::TearDown()
{
    m_server.Stop();
    TvTest::TearDown();
}

void NetTest::Route(const std::string& path, const veltemu::EmuHttpReply& reply, const std::string& method)
{
    veltemu::EmuHttpRoute route;
    route.method = method;
    route.path = path;
    route.prefix = true;
    route.reply = reply;
    // SetRoutes replaces every earlier route, so one call of Route leaves exactly one route.
    m_server.SetRoutes({route});
}

std::string NetTest::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_server.Port());
}

std::string NetTest::UniqueId(const std::string& stem)
{
    static std::atomic<int> s_next{0};
    // The counter is pre-incremented, so the first id is "stem-1".
    return stem + "-" + std::to_string(++s_next);
}

}  // namespace velttest
