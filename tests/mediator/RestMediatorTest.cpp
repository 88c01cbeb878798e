/*
 * Exercises CVELTRestMediator against a local HTTP server run by the NetTest fixture. CallRestAPI
 * answers at once with "success", "error" or "fail" to say whether the request was accepted. The
 * transfer itself runs on a worker, and its outcome arrives later as a RestResponse event, which
 * an EventCollector gathers and WaitResponse matches by reqId. The profile supplies the identity
 * values put into headers and maps key paths such as rtc/db/comss/gpmurl/api to the server's base
 * URL. Each test judges methods, headers, URL building, failures, cancellation, connection reuse
 * or concurrent callers by what the server recorded or what the event carries.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <VELTEventForwarder.h>
#include <VELTJsonLine.h>
#include <VELTRestMediator.h>
#include <VirtualTV.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <utility>
#include <vector>
#include <thread>

#include "NetTestSupport.h"

namespace {

using veltemu::EmuHttpReply;

// Identity values the headers are built from; the two token strings and the device identifiers are
// later checked never to appear in the log.
const char kIdentityProfile[] = R"({
    "system_settings": {
        "string": {"10040": "atoken-secret-123", "10045": "PSID0123456789abcdef0123456789ab",
                   "10049": "DUID-XYZ", "10036": "US", "10050": "T-KOR-2.0"},
        "int": {"10056": 1}},
    "system_info": {"string": {"128": "T-KTM-1250.3"},
                    "custom_string": {"com.zelmora/system/manufacturer": "Zelmora"}},
    "settings": {"db/comss/commlib_policy_datetime": "20240101"},
    "signin": {"login_state": 0, "auth_token": "user-secret-456"}
})";

class RestMediatorTest : public velttest::NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        Json::Value profile = velttest::ParseJson(kIdentityProfile);
        // The api key path points at the test server, so requrl values such as "api/v1/items"
        // resolve to it.
        profile["settings"]["rtc/db/comss/gpmurl/api"] = BaseUrl();
        LoadProfile(profile);
        EmuHttpReply reply;
        reply.body = R"({"answer": 42})";
        reply.contentType = "application/json";
        // Every path answers with this JSON body unless a test routes it otherwise.
        Route("/", reply);
    }

    CVELTRestMediator* Rest() { return CVELTRestMediator::GetInstance(); }

    std::string Call(const Json::Value& request, const std::string& caller = "com.example.app")
    {
        action act;
        // The caller's name is sent as the X-Vd-Caller header when platform headers are added.
        act.strCaller = caller;
        act.jsonRequest = request;
        return Rest()->CallRestAPI(act);
    }

    // Sends params as a "send" request under a fresh id; answers the id.
    std::string Send(Json::Value params, const std::string& caller = "com.example.app")
    {
        // A reqId already in params is kept, which lets tests share or cancel an id; otherwise a
        // unique one is made.
        const std::string id = params.isMember("reqId") ? params["reqId"].asString() : UniqueId("req");
        params["reqId"] = id;
        Json::Value request(Json::objectValue);
        request["func"] = "send";
        request["params"] = params;
        // "success" only means the request was accepted; the transfer's result comes later as an
        // event.
        EXPECT_EQ(Call(request, caller), "success");
        return id;
    }

    Json::Value Direct(const std::string& path)
    {
        Json::Value params(Json::objectValue);
        params["requrl"] = BaseUrl() + path;
        // With isUse false, requrl is sent as the given URL, without the platform headers or a
        // key-path lookup.
        params["smartHdParam"]["isUse"] = false;
        return params;
    }

    // The response event for id; null when none arrives in time.
    Json::Value WaitResponse(const std::string& id, int timeoutMs = 20000)
    {
        Json::Value found;
        // Polls the collected events until a RestResponse with this id appears or the time-out
        // passes; on time-out found stays null.
        velttest::WaitFor(
            [&] {
                for (const Json::Value& event : m_events.Events()) {
                    if (event["id"] == "RestResponse" && event["rsp"]["id"] == id) {
                        found = event;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    size_t ResponsesFor(const std::string& id)
    {
        size_t n = 0;
        for (const Json::Value& event : m_events.Events()) {
            // Counts every event whose rsp id matches, whatever its event id, so a second answer
            // of any kind is caught.
            n += event["rsp"]["id"] == id ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> HeaderNames(const veltemu::EmuHttpRequest& request)
    {
        std::vector<std::string> names;
        for (const auto& header : request.headers) {
            names.push_back(header.first);
        }
        return names;
    }

    std::string Header(const veltemu::EmuHttpRequest& request, const std::string& name)
    {
        for (const auto& header : request.headers) {
            if (header.first == name) {
                return header.second;
            }
        }
        // Distinguishes a header that was not sent from one sent with an empty value.
        return "<absent>";
    }

    velttest::EventCollector m_events;
};

TEST_F(RestMediatorTest, EntryPointAnswers)
{
    // The envelope is checked first: a non-object, a missing or non-string func, or a send without
    // params or with string params answers "fail". A send whose params hold no string requrl, even
    // when params is an array, answers "error". Other names, unknown ones included, answer
    // "success".
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"(null)", "fail"},
        {R"([1])", "fail"},
        {R"({"params": {}})", "fail"},
        {R"({"func": 1, "params": {}})", "fail"},
        {R"({"func": "send"})", "fail"},
        {R"({"func": "send", "params": "x"})", "fail"},
        {R"({"func": "send", "params": {}})", "error"},
        {R"({"func": "send", "params": {"requrl": 5}})", "error"},
        {R"({"func": "send", "params": []})", "error"},
        {R"({"func": "other", "params": {}})", "success"},
        {R"({"func": "cancel", "params": {"reqId": "x"}})", "success"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(velttest::ParseJson(c.request)), c.answer) << c.request;
    }
}

TEST_F(RestMediatorTest, DirectGetAnswersWithTheReply)
{
    const std::string id = Send(Direct("/api/v1/hello"));
    const Json::Value event = WaitResponse(id);
    ASSERT_FALSE(event.isNull());
    const Json::Value& rsp = event["rsp"];
    EXPECT_EQ(rsp["status"], 200);
    EXPECT_EQ(rsp["reason"], "OK");
    EXPECT_EQ(rsp["data"], velttest::ParseJson(R"({"answer": 42})"));
    EXPECT_EQ(rsp["source"], "network");
    EXPECT_EQ(rsp["uri"], BaseUrl() + "/api/v1/hello");
    EXPECT_EQ(rsp["headers"]["Content-Type"], "application/json");
    // A completed transfer carries no stat member; only failures set stat to "fail".
    EXPECT_FALSE(rsp.isMember("stat"));
    EXPECT_TRUE(LogContains("SJResponse - response[0] : "));
}

// A listener that passes events on as text gets the reply's text as it was
// logged, so that it need not write the event again; with the lines switched
// off there is no such text.
struct TextEvents {
    static void OnEvent(const Json::Value& event, const std::string* oneLine)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.emplace_back(event, oneLine != nullptr ? *oneLine : "<none>");
    }
    // Static members because the listener is a plain function; the mutex guards seen, which the
    // test reads while events may still arrive.
    static std::mutex mutex;
    static std::vector<std::pair<Json::Value, std::string>> seen;
};
std::mutex TextEvents::mutex;
std::vector<std::pair<Json::Value, std::string>> TextEvents::seen;

TEST_F(RestMediatorTest, ATextListenerGetsTheReplyAsItWasLogged)
{
    CVELTEventForwarder::SetTextListener(&TextEvents::OnEvent);
    const auto replyText = [](const std::string& id) {
        std::string text = "<no event>";
        velttest::WaitFor(
            [&] {
                std::lock_guard<std::mutex> lock(TextEvents::mutex);
                for (const auto& [event, oneLine] : TextEvents::seen) {
                    if (event["rsp"]["id"] == id) {
                        // Any text handed over must equal the one-line form of the event itself.
                        EXPECT_TRUE(oneLine == "<none>" || oneLine == VELTOneLineJson(event)) << oneLine;
                        text = oneLine;
                        return true;
                    }
                }
                return false;
            },
            20000);
        return text;
    };
    // rfind from position 0 tests for a prefix, so the logged line must start with the
    // RestResponse id member.
    EXPECT_EQ(replyText(Send(Direct("/logged"))).rfind(R"({"id":"RestResponse",)", 0), 0u);
    Json::Value quiet;
    // With logging off and no recent lines kept, the listener is given no text.
    quiet["log"]["level"] = "none";
    quiet["log"]["recent_lines"] = 0;
    std::string error;
    ASSERT_TRUE(veltemu::MergeProfile(quiet, &error)) << error;
    EXPECT_EQ(replyText(Send(Direct("/quiet"))), "<none>");
    CVELTEventForwarder::SetListener(nullptr);
}

TEST_F(RestMediatorTest, OnlyExactUpperCaseNamesSelectMethods)
{
    const struct {
        const char* method;
        const char* sent;
    } cases[] = {{"GET", "GET"},   {"POST", "POST"}, {"PUT", "PUT"}, {"DELETE", "DELETE"},
                 {"post", "GET"},  {"Get", "GET"},   {"Delete", "GET"}, {"PATCH", "GET"}};
    for (const auto& c : cases) {
        m_server.ClearRecords();
        Json::Value params = Direct("/m");
        params["Method"] = c.method;
        params["body"] = "payload";
        ASSERT_FALSE(WaitResponse(Send(params)).isNull()) << c.method;
        ASSERT_EQ(m_server.Requests().size(), 1u);
        const veltemu::EmuHttpRequest request = m_server.Requests()[0];
        EXPECT_EQ(request.method, c.sent) << c.method;
        // Only POST and PUT carry the body; every other method goes out without one.
        const bool bHasBody = std::string(c.sent) == "POST" || std::string(c.sent) == "PUT";
        EXPECT_EQ(request.body, bHasBody ? "payload" : "") << c.method;
    }
}

TEST_F(RestMediatorTest, PlatformHeadersInOrder)
{
    const struct {
        const char* label;
        int agreed;
        bool usePsid;
        int loginState;
        // DUID is sent when PSID is not used, PSID plus UserToken when signed in, and neither when
        // agreement is 0; the caller's header lines always come last.
        std::vector<std::string> names;
    } cases[] = {
        {"duid", 1, false, 0,
         {"Content-Type", "Accept", "AToken", "Cache-Control", "Accept-Encoding", "X-Vd-Caller", "DUID", "Country",
          "SmartTVClient", "X-Extra"}},
        {"psid and signed in", 1, true, 1,
         {"Content-Type", "Accept", "AToken", "Cache-Control", "Accept-Encoding", "X-Vd-Caller", "PSID", "UserToken",
          "Country", "SmartTVClient", "X-Extra"}},
        {"not agreed", 0, true, 0,
         {"Content-Type", "Accept", "AToken", "Cache-Control", "Accept-Encoding", "X-Vd-Caller", "Country",
          "SmartTVClient", "X-Extra"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Json::Value merge(Json::objectValue);
        merge["system_settings"]["int"]["10056"] = c.agreed;
        merge["signin"]["login_state"] = c.loginState;
        Merge(merge);
        m_server.ClearRecords();
        Json::Value params(Json::objectValue);
        params["requrl"] = "api/v1/headers";
        params["smartHdParam"]["isPSID"] = c.usePsid;
        params["smartHdParam"]["clientVersion"] = "app-7";
        // The 5 is not a string and is skipped, so only X-Extra is added.
        params["headerList"] = velttest::ParseJson(R"(["X-Extra: 1", 5])");
        ASSERT_FALSE(WaitResponse(Send(params, "com.example.caller")).isNull());
        ASSERT_EQ(m_server.Requests().size(), 1u);
        const veltemu::EmuHttpRequest request = m_server.Requests()[0];
        std::vector<std::string> names = HeaderNames(request);
        // libcurl adds the transport's own headers (Host) ahead of ours.
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& n) { return n == "Host" || n == "Content-Length"; }),
                    names.end());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(Header(request, "X-Vd-Caller"), "com.example.caller");
        EXPECT_EQ(Header(request, "AToken"), "atoken-secret-123");
        // SmartTVClient joins the firmware, a second version entry, the caller's clientVersion and
        // the policy date, separated by "+".
        EXPECT_EQ(Header(request, "SmartTVClient"),
                  "OTN-FW/T-KTM-1250.3+T-KORVALEN/T-KOR-2.0+app-7+DODDatetime/20240101+VELT/20221013.1");
    }
    // Secrets and the device's identifiers never reach the log; their length does.
    EXPECT_FALSE(LogContains("atoken-secret-123"));
    EXPECT_FALSE(LogContains("user-secret-456"));
    EXPECT_FALSE(LogContains("DUID-XYZ"));
    EXPECT_FALSE(LogContains("PSID0123456789abcdef0123456789ab"));
    // Identity headers are logged as their name and byte length; the 17-character token, for
    // example, shows as "<17 bytes>".
    EXPECT_TRUE(LogContains("atokenHeader = AToken: <17 bytes>"));
    EXPECT_TRUE(LogContains("duidHeader = DUID: <8 bytes>"));
    EXPECT_TRUE(LogContains("psidHeader = PSID: <32 bytes>"));
}

TEST_F(RestMediatorTest, WithoutSmartTVHeaderOnlyTheCallersLinesAreSent)
{
    Json::Value params = Direct("/plain");
    params["headerList"] = velttest::ParseJson(R"(["X-One: 1", "X-Two: 2"])");
    ASSERT_FALSE(WaitResponse(Send(params)).isNull());
    const veltemu::EmuHttpRequest request = m_server.Requests().back();
    EXPECT_NE(Header(request, "Accept"), "application/json");  // libcurl's own "*/*" may be there
    EXPECT_EQ(Header(request, "AToken"), "<absent>");
    EXPECT_EQ(Header(request, "X-One"), "1");
    EXPECT_EQ(Header(request, "X-Two"), "2");
}

TEST_F(RestMediatorTest, KeyPathsResolveThroughThePublishedAddress)
{
    Merge(velttest::ParseJson(R"({"comss": {"tags": {"api": "groupA"}},
        "system_info": {"custom_string": {"com.zelmora/system/manufacturer": "Othermaker"}}})"));
    Json::Value params(Json::objectValue);
    params["requrl"] = "api/v1/items";
    params["param"] = "q=1";
    ASSERT_FALSE(WaitResponse(Send(params)).isNull());
    // The path is followed by "?" and param, then by targetgrouptag from the comss tag for the api
    // key, then by vdvendorcode from the manufacturer string.
    EXPECT_EQ(m_server.Requests().back().uri, "/api/v1/items?q=1&targetgrouptag=groupA&vdvendorcode=Othermaker");
}

TEST_F(RestMediatorTest, UnresolvableTargetsAnswerAFailureAndTheWorkerGoesOn)
{
    Merge(velttest::ParseJson(R"({"settings": {"rtc/db/comss/gpmurl/http:": "http://127.0.0.1:1"}})"));
    const struct {
        const char* requrl;
        bool smart;
        const char* logged;
        const char* reason;
    } cases[] = {
        {"https://example.invalid/x", true, "can not get the gpmurl of https:", "fail to get the gpmurl"},  // a URL read as a key path
        {"nokey", true, "can not get the gpmurl of ", "fail to get the gpmurl"},
        {"unknown/path", true, "can not get the gpmurl of unknown", "fail to get the gpmurl"},
        {"", true, "can not get the gpmurl of ", "fail to get the gpmurl"},
        {"ftp://127.0.0.1/x", false, "the url is illegal", "the url is illegal"},
    };
    for (const auto& c : cases) {
        Json::Value params(Json::objectValue);
        params["requrl"] = c.requrl;
        params["smartHdParam"]["isUse"] = c.smart;
        // The caller learns that its request ended: a failed response, once.
        const std::string id = Send(params);
        const Json::Value rsp = WaitResponse(id)["rsp"];
        EXPECT_EQ(rsp["stat"], "fail") << c.requrl;
        EXPECT_EQ(rsp["reason"], c.reason) << c.requrl;
        // Failures that happen before any transfer report CURLE_FAILED_INIT as their status.
        EXPECT_EQ(rsp["status"], static_cast<int>(CURLE_FAILED_INIT)) << c.requrl;
        EXPECT_EQ(rsp["requrl"], c.requrl);
        EXPECT_EQ(ResponsesFor(id), 1u) << c.requrl;
        EXPECT_TRUE(LogContains(c.logged)) << c.logged;
    }
    // A later request is still served.
    ASSERT_FALSE(WaitResponse(Send(Direct("/after"))).isNull());
    // Only this last request reached the server; none of the failed ones did.
    EXPECT_EQ(m_server.RequestCount(), 1u);
}

TEST_F(RestMediatorTest, OnlyWebProtocolsAreFetched)
{
    const std::string path = Root() + "/http-secret.txt";
    std::ofstream(path) << "{\"secret\": 1}";
    Json::Value params(Json::objectValue);
    params["requrl"] = "file://" + path;  // contains "http", so it passes the URL check
    params["smartHdParam"]["isUse"] = false;
    const Json::Value rsp = WaitResponse(Send(params))["rsp"];
    EXPECT_EQ(rsp["stat"], "fail");
    // The transfer is refused with libcurl's unsupported-protocol code, so the file is never read.
    EXPECT_EQ(rsp["status"], static_cast<int>(CURLE_UNSUPPORTED_PROTOCOL));
}

TEST_F(RestMediatorTest, TimeOutsAndOversizedBodiesFail)
{
    EmuHttpReply silent;
    silent.neverAnswer = true;
    Route("/silent", silent);
    Json::Value params = Direct("/silent");
    params["timeout"] = 1500;  // whole seconds: 1
    params["interval"] = 500;  // 0: libcurl's own connect time-out
    const Json::Value timedOut = WaitResponse(Send(params))["rsp"];
    EXPECT_EQ(timedOut["status"], 28);
    EXPECT_EQ(timedOut["stat"], "fail");
    // A failed transfer also repeats its status and uri inside data and carries no headers.
    EXPECT_EQ(timedOut["data"]["status"], 28);
    EXPECT_EQ(timedOut["data"]["uri"], BaseUrl() + "/silent");
    EXPECT_FALSE(timedOut.isMember("headers"));
    EXPECT_TRUE(LogContains("nTimeOut = 1"));
    EXPECT_TRUE(LogContains("interval = 500"));

    EmuHttpReply big;
    // 2 MiB, which is past the 500KB limit named in the log line the test expects.
    big.bodyBytes = 2 * 1048576;
    Route("/big", big);
    const Json::Value tooBig = WaitResponse(Send(Direct("/big")))["rsp"];
    EXPECT_EQ(tooBig["status"], static_cast<int>(CURLE_WRITE_ERROR));
    EXPECT_EQ(tooBig["stat"], "fail");
    EXPECT_TRUE(LogContains("receive body is bigger than 500KB, Please check it."));
}

TEST_F(RestMediatorTest, HttpErrorStatusIsASuccessfulTransfer)
{
    EmuHttpReply missing;
    missing.status = 404;
    missing.body = "not json";
    Route("/", missing);
    const Json::Value rsp = WaitResponse(Send(Direct("/gone")))["rsp"];
    EXPECT_EQ(rsp["status"], 404);
    // A 404 counts as a completed transfer: there is no stat member, and a body that is not JSON
    // does not turn it into a failure.
    EXPECT_EQ(rsp["reason"], "Not Found");
    EXPECT_FALSE(rsp.isMember("stat"));
}

TEST_F(RestMediatorTest, SharedIdsAnswerOnceAndCancelStopsATransfer)
{
    EmuHttpReply slow;
    slow.delayMs = 300;
    slow.body = "{}";
    EmuHttpReply fast;
    fast.body = "{}";
    EmuHttpReply silent;
    silent.neverAnswer = true;
    veltemu::EmuHttpRoute r1{"", "/slow", true, slow}, r2{"", "/fast", true, fast}, r3{"", "/silent", true, silent};
    m_server.SetRoutes({r1, r2, r3});

    const std::string shared = UniqueId("shared");
    Json::Value first = Direct("/slow");
    first["reqId"] = shared;
    Json::Value second = Direct("/fast");
    second["reqId"] = shared;
    Send(first);
    Send(second);
    ASSERT_TRUE(m_server.WaitForRequests(2, 10000));
    // The transfer that ends second no longer finds the shared id in the request map, so it logs
    // this line and only one response goes out for the id.
    ASSERT_TRUE(velttest::WaitFor([&] { return LogContains("can not find the request from the request map"); }));
    EXPECT_EQ(ResponsesFor(shared), 1u);

    const std::string cancelled = UniqueId("cancelled");
    Json::Value stuck = Direct("/silent");
    stuck["reqId"] = cancelled;
    Send(stuck);
    ASSERT_TRUE(m_server.WaitForRequests(3, 10000));
    // Cancel reads the id from "reqid" in lower case, and an unknown id still answers "success".
    EXPECT_EQ(Call(velttest::ParseJson(R"({"func": "cancel", "params": {"reqid": ")" + cancelled + "\"}}")),
              "success");
    EXPECT_EQ(Call(velttest::ParseJson(R"({"func": "cancel", "params": {"reqid": "no-such-id"}})")), "success");
    // The worker handles the pipe in order: once a later request is answered, the cancel was done.
    ASSERT_FALSE(WaitResponse(Send(Direct("/fast"))).isNull());
    EXPECT_TRUE(LogContains("find the request from the request map, begin to cancel the request"));
    // The cancelled transfer sends no response at all.
    EXPECT_EQ(ResponsesFor(cancelled), 0u);
}

TEST_F(RestMediatorTest, ResetLibCurlOpensExactlyEightFreshConnections)
{
    // Warm up one kept-alive connection.
    ASSERT_FALSE(WaitResponse(Send(Direct("/warm"))).isNull());
    ASSERT_FALSE(WaitResponse(Send(Direct("/warm"))).isNull());
    // Counted after the warm-up, so the reused connection does not affect the check.
    const size_t nBefore = m_server.ConnectionCount();
    // After the reset, each of the next eight transfers opens a connection of its own, and the
    // ninth reuses one.
    Rest()->ResetLibCurl();
    for (int i = 0; i < 8; ++i) {
        ASSERT_FALSE(WaitResponse(Send(Direct("/fresh"))).isNull());
    }
    EXPECT_EQ(m_server.ConnectionCount(), nBefore + 8);
    ASSERT_FALSE(WaitResponse(Send(Direct("/reused"))).isNull());
    EXPECT_EQ(m_server.ConnectionCount(), nBefore + 8);
}

TEST_F(RestMediatorTest, TokenErrorHeaderIsRecorded)
{
    EmuHttpReply reply;
    reply.headers = {{"errorcode", "AUT4104"}};
    reply.body = "{}";
    Route("/", reply);
    // A server an application named by URL does not reach the platform's token state.
    ASSERT_FALSE(WaitResponse(Send(Direct("/token"))).isNull());
    // A request to a direct URL leaves atoken_state empty.
    EXPECT_EQ(Observe("settings")["db/dorn/rest/atoken_state"], "");
    Json::Value keyPath(Json::objectValue);
    keyPath["requrl"] = "api/token";
    ASSERT_FALSE(WaitResponse(Send(keyPath)).isNull());
    // Through a key path the error code is stored without its letters, so AUT4104 becomes "4104".
    EXPECT_EQ(Observe("settings")["db/dorn/rest/atoken_state"], "4104");
}

TEST_F(RestMediatorTest, ManyThreadsEachAnsweredExactlyOnce)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 40;
    // Raises the per-caller and overall transfer limits so that none of the 160 requests is
    // refused.
    Merge(velttest::ParseJson(R"({"settings": {"db/velt/http/max_transfers_per_caller": 1000,
                                                "db/velt/http/max_transfers": 1000}})"));
    std::vector<std::vector<std::string>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Json::Value params = Direct("/many");
                params["reqId"] = UniqueId("many");
                // Each thread writes only its own ids[t], and the lists are read only after every
                // thread has joined.
                ids[t].push_back(params["reqId"].asString());
                action act;
                act.jsonRequest["func"] = "send";
                act.jsonRequest["params"] = params;
                // The entry answer is not checked here; each id must still get exactly one
                // response.
                Rest()->CallRestAPI(act);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Waits for all 4 × 40 = 160 responses before counting them per id.
    ASSERT_TRUE(m_events.WaitForCount("RestResponse", kThreads * kPerThread, 60000));
    for (const auto& list : ids) {
        for (const auto& id : list) {
            EXPECT_EQ(ResponsesFor(id), 1u) << id;
        }
    }
}

}  // namespace
