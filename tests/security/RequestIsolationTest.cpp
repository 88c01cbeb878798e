// What one application's requests may do to the platform and to the others:
// a server it names cannot set the token state, its request ids never reach
// another application's transfers, and a transfer handle reused after its
// transfer carries nothing of it to the next caller's.
#include <gtest/gtest.h>

#include <VELTRestMediator.h>

#include <algorithm>

#include "NetTestSupport.h"

namespace velttest {
namespace {

using veltemu::EmuHttpReply;
using veltemu::EmuHttpRoute;

class RequestIsolationTest : public NetTest {
protected:
    std::string Call(const std::string& caller, const std::string& func, const Json::Value& params)
    {
        action act;
        act.strCaller = caller;
        act.jsonRequest["func"] = func;
        act.jsonRequest["params"] = params;
        return CVELTRestMediator::GetInstance()->CallRestAPI(act);
    }

    Json::Value Params(const std::string& url, const std::string& id)
    {
        Json::Value params(Json::objectValue);
        params["requrl"] = url;
        params["reqId"] = id;
        params["smartHdParam"]["isUse"] = false;
        return params;
    }

    // Responses with this id, by the URL they answered.
    std::vector<std::string> AnsweredUrls(const std::string& id)
    {
        std::vector<std::string> urls;
        for (const Json::Value& event : m_events.Events()) {
            if (event["id"] == "RestResponse" && event["rsp"]["id"] == id) {
                urls.push_back(event["rsp"]["requrl"].asString());
            }
        }
        return urls;
    }

    EventCollector m_events;
};

TEST_F(RequestIsolationTest, ServersAnApplicationNamesCannotSetTheTokenState)
{
    EmuHttpReply reply;
    reply.headers = {{"errorcode", "AUT4103"}};
    reply.body = "{}";
    Route("/", reply);
    const std::string id = UniqueId("token");
    ASSERT_EQ(Call("org.example.hostile", "send", Params(BaseUrl() + "/expired", id)), "success");
    ASSERT_TRUE(m_events.WaitForCount("RestResponse", 1));
    EXPECT_EQ(Observe("settings")["db/dorn/rest/atoken_state"], "");
    EXPECT_FALSE(LogContains("Setting in vconf with  ErrorCode"));
}

TEST_F(RequestIsolationTest, RequestIdsBelongToTheirCaller)
{
    EmuHttpRoute slow;
    slow.path = "/slow";
    slow.reply.body = "{}";
    slow.reply.delayMs = 300;
    EmuHttpRoute fast;
    fast.path = "/";
    fast.prefix = true;
    fast.reply.body = "{}";
    m_server.SetRoutes({slow, fast});

    const struct {
        const char* name;
        // Application A sends first; then application B cancels or sends with the same id.
        const char* bFunc;
        std::vector<std::string> answered;  // URL paths answered under the id, in any order
    } cases[] = {
        {"cancel of another caller's id", "cancel", {"/slow"}},
        {"send with another caller's id", "send", {"/slow", "/other"}},
    };
    for (const auto& c : cases) {
        const std::string id = UniqueId("shared");
        ASSERT_EQ(Call("org.example.victim", "send", Params(BaseUrl() + "/slow", id)), "success");
        Json::Value params = Params(BaseUrl() + "/other", id);
        params["reqid"] = id;  // the cancel's member
        ASSERT_EQ(Call("org.example.hostile", c.bFunc, params), "success") << c.name;
        std::vector<std::string> expected;
        for (const std::string& path : c.answered) {
            expected.push_back(BaseUrl() + path);
        }
        ASSERT_TRUE(WaitFor([&] { return AnsweredUrls(id).size() >= expected.size(); })) << c.name;
        std::vector<std::string> got = AnsweredUrls(id);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.name;
    }

    // A caller's own cancel still works.
    const std::string id = UniqueId("own");
    ASSERT_EQ(Call("org.example.victim", "send", Params(BaseUrl() + "/slow", id)), "success");
    Json::Value cancel(Json::objectValue);
    cancel["reqid"] = id;
    ASSERT_EQ(Call("org.example.victim", "cancel", cancel), "success");
    ASSERT_TRUE(WaitFor([&] { return LogContains("find the request from the request map, begin to cancel"); }));
    const std::string after = UniqueId("after");
    ASSERT_EQ(Call("org.example.victim", "send", Params(BaseUrl() + "/slow", after)), "success");
    ASSERT_TRUE(WaitFor([&] { return AnsweredUrls(after).size() == 1; }));
    EXPECT_TRUE(AnsweredUrls(id).empty());
}

// The engine reuses its transfer handles: the next caller's request carries
// nothing of the last one's (its headers, method, body, or a cookie its
// server set).
TEST_F(RequestIsolationTest, ReusedTransfersCarryNothingOfTheLastCaller)
{
    EmuHttpReply reply;
    reply.headers = {{"Set-Cookie", "session=victim"}};
    reply.body = "{}";
    Route("/", reply);
    Json::Value victim = Params(BaseUrl() + "/victim", UniqueId("victim"));
    victim["Method"] = "PUT";
    victim["body"] = "victim-body";
    victim["headerList"].append("X-Victim: secret");
    ASSERT_EQ(Call("org.example.victim", "send", victim), "success");
    ASSERT_TRUE(m_events.WaitForCount("RestResponse", 1));
    ASSERT_EQ(Call("org.example.hostile", "send", Params(BaseUrl() + "/hostile", UniqueId("hostile"))), "success");
    ASSERT_TRUE(m_events.WaitForCount("RestResponse", 2));

    const std::vector<veltemu::EmuHttpRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PUT");
    const veltemu::EmuHttpRequest& next = requests[1];
    EXPECT_EQ(next.uri, "/hostile");
    EXPECT_EQ(next.method, "GET");
    EXPECT_EQ(next.bodyBytes, 0u);
    for (const auto& header : next.headers) {
        EXPECT_NE(header.first, "X-Victim");
        EXPECT_NE(header.first, "Cookie");
    }
}

}  // namespace
}  // namespace velttest
