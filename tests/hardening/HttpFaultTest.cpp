// Both HTTP engines against servers that misbehave: every transfer that is not
// cancelled answers exactly once, and the worker keeps serving afterwards.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <VELTInternalRestMgr.h>
#include <VELTRestMediator.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "NetTestSupport.h"

namespace {

using veltemu::EmuHttpReply;
using veltemu::EmuHttpRoute;

// Replies of the internal engine, by request id.
std::mutex g_repliesMutex;
// Keyed by rsp.id; a vector rather than a single value, so a second reply for the same id is kept
// and counted.
std::map<std::string, std::vector<Json::Value>> g_replies;

// The internal engine's reply callback: the text is parsed and filed under its id, under the
// mutex, because the test thread reads the map while replies arrive.
void OnInternalReply(std::string text)
{
    Json::Value reply = velttest::ParseJson(text);
    std::lock_guard<std::mutex> lock(g_repliesMutex);
    g_replies[reply["rsp"]["id"].asString()].push_back(reply);
}

// One engine as the scenarios see it: send params under their "reqId", and the
// responses that came back for an id.
struct Engine {
    const char* name;
    std::function<std::string(const Json::Value& params)> send;
    std::function<std::vector<Json::Value>(const std::string& id)> responses;
};

class HttpFaultTest : public velttest::NetTest {
protected:
    // The mediator comes first; the cancel test takes Engines()[0] for that reason.
    std::vector<Engine> Engines()
    {
        return {
            {"CVELTRestMediator",
             [](const Json::Value& params) {
                 action act;
                 act.strCaller = "org.example.caller";
                 act.jsonRequest["func"] = "send";
                 act.jsonRequest["params"] = params;
                 // "success" only means the request was accepted; the response arrives later as a
                 // RestResponse event carrying the same id.
                 return CVELTRestMediator::GetInstance()->CallRestAPI(act);
             },
             [this](const std::string& id) {
                 std::vector<Json::Value> found;
                 for (const Json::Value& event : m_events.Events()) {
                     if (event["id"] == "RestResponse" && event["rsp"]["id"] == id) {
                         found.push_back(event);
                     }
                 }
                 return found;
             }},
            {"CVELTInternalRestMgr",
             [](const Json::Value& params) { return CVELTInternalRestMgr::GetInstance()->Send(params, OnInternalReply); },
             [](const std::string& id) {
                 std::lock_guard<std::mutex> lock(g_repliesMutex);
                 auto it = g_replies.find(id);
                 // Copies the vector under the lock, and answers an empty one when nothing arrived
                 // yet.
                 return it == g_replies.end() ? std::vector<Json::Value>() : it->second;
             }},
        };
    }

    // A plain GET to url; responses are matched by the reqId that UniqueId(stem) gives.
    Json::Value Direct(const std::string& url, const std::string& stem)
    {
        Json::Value params(Json::objectValue);
        params["requrl"] = url;
        params["smartHdParam"]["isUse"] = false;
        params["Method"] = "GET";
        params["reqId"] = UniqueId(stem);
        return params;
    }

    // The one response for id; fails the test on none or more than one. The
    // worker takes requests in order, so once a later request has been
    // answered a duplicate would have shown.
    Json::Value OnlyResponse(const Engine& engine, const std::string& id)
    {
        // 90 s leaves room for the internal engine's fixed 60 s time-out in the stalled test.
        EXPECT_TRUE(velttest::WaitFor([&] { return !engine.responses(id).empty(); }, 90000))
            << engine.name << ": no response for " << id;
        ExpectServing(engine);
        const std::vector<Json::Value> found = engine.responses(id);
        EXPECT_EQ(found.size(), 1u) << engine.name << ": " << id;
        // An empty Json value when nothing came, so the callers' checks fail instead of reading a
        // missing element.
        return found.empty() ? Json::Value() : found.front()["rsp"];
    }

    // A normal request afterwards succeeds.
    void ExpectServing(const Engine& engine)
    {
        // Each call sends a fresh id, so earlier healthy replies cannot satisfy the wait.
        const Json::Value params = Direct(BaseUrl() + "/healthy", "healthy");
        ASSERT_EQ(engine.send(params), "success");
        const std::string id = params["reqId"].asString();
        ASSERT_TRUE(velttest::WaitFor([&] { return !engine.responses(id).empty(); }, 30000))
            << engine.name << " stopped serving";
        // front is reached only after the wait succeeded; a failing ASSERT returns from this
        // helper only, and the calling test carries on.
        EXPECT_EQ(engine.responses(id).front()["rsp"]["status"], 200) << engine.name;
    }

    void SetUp() override
    {
        NetTest::SetUp();
        // Room for the thousand transfers in flight of one caller.
        Merge(velttest::ParseJson(R"({"settings": {"db/velt/http/max_transfers_per_caller": 4096,
                                                    "db/velt/http/max_transfers": 4096}})"));
        EmuHttpReply healthy;
        healthy.body = R"({"ok": true})";
        // Kept as a member, so RouteFault can always install it next to the fault route.
        m_healthy = {"", "/healthy", true, healthy};
        m_server.SetRoutes({m_healthy});
    }

    void RouteFault(const EmuHttpReply& reply)
    {
        // Always includes m_healthy, so ExpectServing still finds its route while a fault is
        // installed.
        m_server.SetRoutes({m_healthy, {"", "/fault", true, reply}});
    }

    velttest::EventCollector m_events;
    EmuHttpRoute m_healthy;
};

TEST_F(HttpFaultTest, FaultyServersAnswerOnce)
{
    // Each header line is 8 + 1000 + 2 = 1010 bytes after the 17-byte status line; lines are added
    // while the size is at most 1,100,000, which gives 1090 lines and 1,100,917 bytes, past 1 MiB
    // (1,048,576).
    const std::string kHeaderLine = "X-Fill: " + std::string(1000, 'h') + "\r\n";
    std::string hugeHeaders = "HTTP/1.1 200 OK\r\n";
    while (hugeHeaders.size() <= 1100000) {
        hugeHeaders += kHeaderLine;
    }
    hugeHeaders += "Content-Length: 2\r\n\r\n{}";

    struct Fault {
        const char* name;
        EmuHttpReply reply;
        bool bRefused;  // no server on the port at all
    };
    std::vector<Fault> faults;
    faults.push_back({"connection refused", {}, true});
    {
        EmuHttpReply r;
        // Promises 100000 body bytes but sends only 3000.
        r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(3000, 'b');
        faults.push_back({"reset in the middle of a body", r, false});
    }
    {
        EmuHttpReply r;
        r.raw = "HTTP/1.1 200 OK\r\nX-Unfinished: 1\r\nX-Still: 2\r\n";
        // libcurl takes the closed connection for the end of the header block;
        // the engines report the cut-off reply as a failed transfer.
        faults.push_back({"headers that never end", r, false});
    }
    {
        EmuHttpReply r;
        r.raw = "SPDY/9 200 OK\r\nContent-Length: 2\r\n\r\n{}";
        faults.push_back({"a status line that is not HTTP", r, false});
    }
    {
        EmuHttpReply r;
        // 2 MiB, that is 2,097,152 body bytes.
        r.bodyBytes = 2 * 1048576;
        faults.push_back({"a body over 1 MiB", r, false});
    }
    {
        EmuHttpReply r;
        r.raw = hugeHeaders;
        faults.push_back({"a header block over 1 MiB", r, false});
    }

    // Both engines, each against all six faults.
    for (const Engine& engine : Engines()) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(engine.name) + ": " + fault.name);
            RouteFault(fault.reply);
            const Json::Value params =
                Direct(fault.bRefused ? "http://127.0.0.1:1/fault" : BaseUrl() + "/fault", "fault");
            ASSERT_EQ(engine.send(params), "success");
            const Json::Value rsp = OnlyResponse(engine, params["reqId"].asString());
            // Each is a failed transfer, whatever libcurl made of it.
            EXPECT_EQ(rsp["stat"], "fail") << rsp;
            // Whatever the fault, status is non-zero and is repeated in data.status.
            EXPECT_NE(rsp["status"], 0) << rsp;
            EXPECT_EQ(rsp["data"]["status"], rsp["status"]) << rsp;
        }
    }
}

TEST_F(HttpFaultTest, StalledServerTimesOutOnceAndTheWorkerGoesOn)
{
    EmuHttpReply silent;
    silent.neverAnswer = true;
    RouteFault(silent);
    // The applications' engine takes its time-out from the request, in
    // milliseconds rounded down to seconds; the internal one always waits 60 s.
    for (const Engine& engine : Engines()) {
        SCOPED_TRACE(engine.name);
        Json::Value params = Direct(BaseUrl() + "/fault", "stalled");
        params["timeout"] = 1500;
        params["interval"] = 1;
        ASSERT_EQ(engine.send(params), "success");
        const Json::Value rsp = OnlyResponse(engine, params["reqId"].asString());
        // The time-out shows as libcurl's error code in status, not as an HTTP status.
        EXPECT_EQ(rsp["status"], static_cast<int>(CURLE_OPERATION_TIMEDOUT)) << rsp;
        EXPECT_EQ(rsp["stat"], "fail");
    }
}

TEST_F(HttpFaultTest, ThousandRequestsInFlightEachAnswerOnce)
{
    constexpr int kRequests = 1000;
    EmuHttpReply slow;
    slow.delayMs = 300;  // keeps them in flight together
    slow.body = R"({"n": 1})";
    RouteFault(slow);
    for (const Engine& engine : Engines()) {
        SCOPED_TRACE(engine.name);
        std::vector<std::string> ids;
        // All 1000 are sent before any wait; the limits raised in SetUp to 4096 leave room for
        // them.
        for (int i = 0; i < kRequests; ++i) {
            const Json::Value params = Direct(BaseUrl() + "/fault", "inflight");
            ids.push_back(params["reqId"].asString());
            ASSERT_EQ(engine.send(params), "success");
        }
        // 120 s for all responses of one engine to arrive.
        ASSERT_TRUE(velttest::WaitFor(
            [&] {
                for (const std::string& id : ids) {
                    if (engine.responses(id).empty()) {
                        return false;
                    }
                }
                return true;
            },
            120000));
        ExpectServing(engine);
        int nWrong = 0;
        for (const std::string& id : ids) {
            const std::vector<Json::Value> found = engine.responses(id);
            // Counts an id as wrong if it has no response, more than one, or a status other than
            // 200.
            nWrong += (found.size() != 1 || found.front()["rsp"]["status"] != 200) ? 1 : 0;
        }
        EXPECT_EQ(nWrong, 0) << "requests not answered exactly once with 200";
    }
}

TEST_F(HttpFaultTest, CancelsRacingCompletionsAnswerAtMostOnce)
{
    // Only the applications' engine can cancel. Replies come after 0 to 9 ms,
    // so each cancel lands before, during or after its transfer's completion.
    std::vector<EmuHttpRoute> routes{m_healthy};
    // Ten routes, /race/0 to /race/9, each with a reply delay of that many milliseconds.
    for (int ms = 0; ms < 10; ++ms) {
        EmuHttpReply reply;
        reply.delayMs = ms;
        reply.body = "{}";
        routes.push_back({"", "/race/" + std::to_string(ms), true, reply});
    }
    m_server.SetRoutes(routes);
    const Engine engine = Engines()[0];
    constexpr int kRequests = 300;
    std::vector<std::string> cancelled, kept;
    for (int i = 0; i < kRequests; ++i) {
        // i % 10 picks the delay; i % 3 == 2 keeps every third request, so 100 of the 300 are kept
        // and 200 are cancelled.
        const Json::Value params = Direct(BaseUrl() + "/race/" + std::to_string(i % 10), "race");
        const std::string id = params["reqId"].asString();
        ASSERT_EQ(engine.send(params), "success");
        if (i % 3 == 2) {
            kept.push_back(id);
            continue;
        }
        cancelled.push_back(id);
        action cancel;
        cancel.strCaller = "org.example.caller";
        cancel.jsonRequest["func"] = "cancel";
        cancel.jsonRequest["params"]["reqid"] = id;
        // The cancel is sent straight after its request, so it can land before, during or after
        // completion.
        ASSERT_EQ(CVELTRestMediator::GetInstance()->CallRestAPI(cancel), "success");
    }
    // Waits only for the kept ids; a cancelled one may never answer.
    ASSERT_TRUE(velttest::WaitFor(
        [&] {
            for (const std::string& id : kept) {
                if (engine.responses(id).empty()) {
                    return false;
                }
            }
            return true;
        },
        60000));
    ExpectServing(engine);
    for (const std::string& id : kept) {
        EXPECT_EQ(engine.responses(id).size(), 1u) << id;
    }
    for (const std::string& id : cancelled) {
        // A cancelled id may still get the response that won the race, but never two.
        EXPECT_LE(engine.responses(id).size(), 1u) << id;
    }
}

}  // namespace
