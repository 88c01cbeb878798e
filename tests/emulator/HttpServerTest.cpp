// The loopback HTTP server: routing, scripted replies (delayed, never, raw,
// generated bodies), connection counting, request recording, start and stop.
#include "HttpFetch.h"
#include "TvTestSupport.h"

#include <EmuHttpServer.h>

#include <thread>

namespace {

using velttest::Fetch;
using velttest::FetchOptions;
using velttest::FetchResult;
using velttest::ParseJson;

// Each test owns one server. Serve replaces the routes and starts the server on port 0 only the
// first time, so later calls change the routes of a running server.
class HttpServerTest : public ::testing::Test {
protected:
    void Serve(const char* routesJson)
    {
        std::vector<veltemu::EmuHttpRoute> routes;
        std::string error;
        // "routes" is the name that error messages start with, as in routes[0].path.
        ASSERT_TRUE(veltemu::EmuHttpRoutesFromJson(ParseJson(routesJson), "routes", &routes, &error)) << error;
        m_server.SetRoutes(std::move(routes));
        if (!m_server.Running()) {
            ASSERT_TRUE(m_server.Start(0, &error)) << error;
        }
    }

    // Reads the port each time, so URLs follow a restart; Port() is 0 while the server is stopped.
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.Port()) + path;
    }

    veltemu::EmuHttpServer m_server;
};

// Requires the text to end a header line, so "X-Test: yes" does not match a longer value such as
// "X-Test: yess".
bool HasHeaderLine(const FetchResult& result, const std::string& line)
{
    return result.headers.find(line + "\r\n") != std::string::npos;
}

TEST_F(HttpServerTest, RoutesAnswerTheirScriptedReplies)
{
    // A JSON body is sent compact with a UTF-8 JSON type, a text body as UTF-8 plain text. A route
    // with no method takes any method, and prefix routes match any longer path.
    Serve(R"([
        {"method": "GET", "path": "/json", "body": {"a": [1, "é"]}, "headers": {"X-Test": "yes"}},
        {"method": "POST", "path": "/post", "status": 201, "body": "made"},
        {"path": "/tree/", "prefix": true, "body": "in tree"},
        {"path": "/teapot", "status": 418, "reason": "Short And Stout", "body": ""},
        {"path": "/typed", "body": "<p/>", "headers": {"content-type": "text/html"}},
        {"path": "/slow", "delay_ms": 50, "body": "late"}])");
    // Each case gives the method and path, the expected status and body, and optionally a header
    // line. The query is ignored when matching, a wrong method gives 404 with a JSON error, "/tre"
    // is too short for the "/tree/" prefix, and a custom reason appears in the status line.
    const struct {
        const char* method;
        const char* path;
        long status;
        const char* body;
        const char* headerLine;
    } cases[] = {
        {"GET", "/json", 200, R"({"a":[1,"é"]})", "Content-Type: application/json; charset=UTF-8"},
        {"GET", "/json?q=1", 200, R"({"a":[1,"é"]})", "X-Test: yes"},
        {"POST", "/post", 201, "made", "Content-Type: text/plain; charset=UTF-8"},
        {"GET", "/post", 404, R"({"error":"not found"})", "HTTP/1.1 404 Not Found"},
        {"GET", "/tree/a/b&targetgrouptag=x", 200, "in tree", nullptr},
        {"DELETE", "/tree/", 200, "in tree", nullptr},
        {"GET", "/tre", 404, R"({"error":"not found"})", nullptr},
        {"GET", "/teapot", 418, "", "HTTP/1.1 418 Short And Stout"},
        {"GET", "/typed", 200, "<p/>", "content-type: text/html"},
        {"GET", "/slow", 200, "late", nullptr},
        {"PUT", "/nowhere", 404, R"({"error":"not found"})", nullptr},
    };
    for (const auto& c : cases) {
        FetchOptions options;
        options.method = c.method;
        FetchResult result = Fetch(Url(c.path), options);
        EXPECT_EQ(result.code, CURLE_OK) << c.method << " " << c.path;
        EXPECT_EQ(result.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(result.body, c.body) << c.method << " " << c.path;
        if (c.headerLine != nullptr) {
            EXPECT_TRUE(HasHeaderLine(result, c.headerLine)) << c.path << " headers:\n" << result.headers;
        }
    }
    // No text/plain anywhere in the headers, so the route's lowercase content-type replaces the
    // default instead of being added beside it.
    FetchResult typed = Fetch(Url("/typed"));
    EXPECT_EQ(typed.headers.find("text/plain"), std::string::npos);  // the route's own type wins
}

TEST_F(HttpServerTest, GeneratesLargeBodiesOfTheGivenSize)
{
    // The body text repeats up to body_bytes, and a route with no body is filled with 'x'. For
    // 2000005 bytes that is 200000 full copies plus "01234"; offset 1999990 is a multiple of 10,
    // so the last 15 bytes read "0123456789" followed by "01234".
    Serve(R"([{"path": "/big", "body": "0123456789", "body_bytes": 2000005},
              {"path": "/huge", "body_bytes": 32000000},
              {"path": "/filler", "body_bytes": 3}])");
    FetchResult big = Fetch(Url("/big"));
    ASSERT_EQ(big.code, CURLE_OK);
    ASSERT_EQ(big.body.size(), 2000005u);
    EXPECT_EQ(big.body.substr(0, 12), "012345678901");
    EXPECT_EQ(big.body.substr(1999990), "012345678901234");
    EXPECT_EQ(Fetch(Url("/filler")).body, "xxx");

    // A client that hangs up halfway through a large body leaves the server serving.
    FetchOptions hangUp;
    hangUp.hangUpOnBody = true;
    // Repeated hang-ups on a body of 32000000 bytes, each cut off while still being sent; the
    // fetch after them shows the server still answers.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Fetch(Url("/huge"), hangUp).code, CURLE_WRITE_ERROR);
    }
    EXPECT_EQ(Fetch(Url("/filler")).body, "xxx");
}

TEST_F(HttpServerTest, RecordsRequestsWithHeadersInOrderAndBoundedBodies)
{
    Serve(R"([{"method": "POST", "path": "/rec", "body": "ok"}])");
    FetchOptions options;
    options.method = "POST";
    options.body = "hello";
    // Sent with X-B before X-A, so the recorded order can be checked by index.
    options.headers = {"X-B: 2", "X-A: 1"};
    ASSERT_EQ(Fetch(Url("/rec?x=1&y=2"), options).status, 200);
    options.body.assign(100000, 'b');
    options.headers.clear();
    ASSERT_EQ(Fetch(Url("/rec"), options).status, 200);

    std::vector<veltemu::EmuHttpRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const veltemu::EmuHttpRequest& first = requests[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.uri, "/rec?x=1&y=2");
    EXPECT_EQ(first.body, "hello");
    EXPECT_GT(first.peerPort, 0);
    int b = -1;
    int a = -1;
    for (int i = 0; i < static_cast<int>(first.headers.size()); ++i) {
        b = first.headers[i] == std::make_pair(std::string("X-B"), std::string("2")) ? i : b;
        a = first.headers[i] == std::make_pair(std::string("X-A"), std::string("1")) ? i : a;
    }
    EXPECT_GE(b, 0);
    EXPECT_GT(a, b);
    // bodyBytes counts all 100000 bytes received, while the stored body is cut to
    // kEmuHttpRecordedBodyBytes.
    EXPECT_EQ(requests[1].bodyBytes, 100000u);
    EXPECT_EQ(requests[1].body.size(), veltemu::kEmuHttpRecordedBodyBytes);

    Json::Value json = veltemu::EmuHttpRequestToJson(first);
    EXPECT_EQ(json["uri"], "/rec?x=1&y=2");
    // body_bytes is 5, the length of "hello".
    EXPECT_EQ(json["body_bytes"], 5);
    EXPECT_EQ(m_server.RequestCount(), 2u);
    m_server.ClearRecords();
    EXPECT_TRUE(m_server.Requests().empty());
    // ClearRecords also sets the connection count back to 0.
    EXPECT_EQ(m_server.ConnectionCount(), 0u);
}

TEST_F(HttpServerTest, CountsConnectionsKeptAliveOnceAndNewOnesEach)
{
    Serve(R"([{"path": "/a", "body": "a"}])");
    // One handle for two fetches keeps one connection open, so both requests share a peer port;
    // the fetch with its own handle opens a second connection.
    velttest::CurlHandle curl = velttest::NewCurl();
    ASSERT_EQ(Fetch(curl.get(), Url("/a")).status, 200);
    ASSERT_EQ(Fetch(curl.get(), Url("/a")).status, 200);  // same connection
    EXPECT_EQ(m_server.ConnectionCount(), 1u);
    ASSERT_EQ(Fetch(Url("/a")).status, 200);  // a handle of its own
    EXPECT_EQ(m_server.ConnectionCount(), 2u);

    std::vector<veltemu::EmuHttpRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].peerPort, requests[1].peerPort);
    EXPECT_NE(requests[1].peerPort, requests[2].peerPort);
}

TEST_F(HttpServerTest, WaitingRequestsNeitherBlockOthersNorOutliveTheServer)
{
    // /never never replies, and /late waits 600000 ms, far longer than the test runs.
    Serve(R"([{"path": "/never", "never_answer": true}, {"path": "/late", "delay_ms": 600000},
              {"path": "/now", "body": "now"}])");
    // A client that gives up on an unanswered request.
    FetchOptions shortWait;
    shortWait.timeoutMs = 200;
    EXPECT_EQ(Fetch(Url("/never"), shortWait).code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(Fetch(Url("/late"), shortWait).code, CURLE_OPERATION_TIMEDOUT);

    // Clients still waiting while others are served; stopping ends their wait.
    FetchResult never;
    FetchResult late;
    std::thread a([&] { never = Fetch(Url("/never")); });
    std::thread b([&] { late = Fetch(Url("/late")); });
    // Four requests: the two that timed out plus the two from the threads, so both threads are
    // waiting before /now is fetched.
    ASSERT_TRUE(m_server.WaitForRequests(4, 20000));
    FetchResult now = Fetch(Url("/now"));
    EXPECT_EQ(now.body, "now");
    // Stopping ends both waits, so the threads can be joined; each of their fetches ends in an
    // error.
    m_server.Stop();
    a.join();
    b.join();
    EXPECT_NE(never.code, CURLE_OK);
    EXPECT_NE(late.code, CURLE_OK);
}

TEST_F(HttpServerTest, RawRepliesAreWrittenAsTheyStand)
{
    // Raw bytes are written as given. /until-close has no Content-Length, so its body runs until
    // the server closes, and the odd spacing in its header is kept.
    Serve(R"([
        {"path": "/raw", "raw": "HTTP/1.1 200 OK\r\nerrorcode: AUT4103\r\nContent-Length: 2\r\n\r\nok"},
        {"path": "/until-close", "delay_ms": 20, "raw": "HTTP/1.1 503 Busy Now\r\nX-Odd:  spaced \r\n\r\nrest of it"},
        {"path": "/garbage", "raw": "not http at all"}])");
    FetchResult raw = Fetch(Url("/raw"));
    EXPECT_EQ(raw.code, CURLE_OK);
    EXPECT_EQ(raw.headers, "HTTP/1.1 200 OK\r\nerrorcode: AUT4103\r\nContent-Length: 2\r\n\r\n");
    EXPECT_EQ(raw.body, "ok");

    FetchResult untilClose = Fetch(Url("/until-close"));
    EXPECT_EQ(untilClose.code, CURLE_OK);
    EXPECT_EQ(untilClose.status, 503);
    EXPECT_TRUE(HasHeaderLine(untilClose, "X-Odd:  spaced "));
    EXPECT_EQ(untilClose.body, "rest of it");

    // A reply that is not HTTP fails on the client side only; the next fetch shows the server
    // still serving.
    EXPECT_NE(Fetch(Url("/garbage")).code, CURLE_OK);
    EXPECT_EQ(Fetch(Url("/raw")).body, "ok");  // the server goes on
}

TEST_F(HttpServerTest, StartsOnAFreePortRefusesABusyOneAndRestarts)
{
    Serve(R"([{"path": "/a", "body": "a"}])");
    const int port = m_server.Port();
    EXPECT_GT(port, 0);
    std::string error;
    // Start fails while the server is already running.
    EXPECT_FALSE(m_server.Start(0, &error));  // runs already

    veltemu::EmuHttpServer other;
    EXPECT_FALSE(other.Start(port, &error));
    EXPECT_NE(error.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << error;
    EXPECT_FALSE(other.Running());
    EXPECT_EQ(other.Port(), 0);
    EXPECT_FALSE(other.Start(70000, &error));

    m_server.Stop();
    // Stopping twice does no harm.
    m_server.Stop();
    EXPECT_FALSE(m_server.Running());
    EXPECT_EQ(m_server.Port(), 0);
    ASSERT_TRUE(m_server.Start(0, &error)) << error;
    // After the restart the port may differ, and Url reads it again.
    EXPECT_EQ(Fetch(Url("/a")).body, "a");  // routes are kept across a restart
}

TEST_F(HttpServerTest, BadRoutesAreRefusedNamingTheMember)
{
    const struct {
        const char* routes;
        const char* error;
    } cases[] = {
        {R"({})", "routes: expected an array"},
        {R"([{"body": "x"}])", "routes[0].path: missing"},
        {R"([{"path": "a"}])", "routes[0].path: expected a path starting with"},
        {R"([{"path": "/a", "colour": 1}])", "routes[0].colour: unknown member"},
        {R"([{"path": "/a", "method": "GE T"}])", "routes[0].method: expected a method"},
        {R"([{"path": "/a", "status": 99}])", "routes[0].status: expected an integer from 100"},
        {R"([{"path": "/a", "reason": "A\r\nB: c"}])", "routes[0].reason: must not contain a line break"},
        {R"([{"path": "/a", "headers": {"X": "1\n2"}}])", "routes[0].headers.X: must not contain a line break"},
        {R"([{"path": "/a", "headers": {"X Y": "1"}}])", "routes[0].headers.X Y: not a header name"},
        {R"([{"path": "/a", "headers": {"X": 1}}])", "routes[0].headers.X: expected a string"},
        {R"([{"path": "/a", "body": null}])", "routes[0].body: expected a text or a JSON value"},
        {R"([{"path": "/a", "body_bytes": -1}])", "routes[0].body_bytes: expected an integer from 0"},
        {R"([{"path": "/a", "delay_ms": 1.5}])", "routes[0].delay_ms: expected an integer"},
        {R"([{"path": "/a", "never_answer": 1}])", "routes[0].never_answer: expected true or false"},
        {R"([{"path": "/a", "raw": ""}])", "routes[0].raw: expected the bytes of a reply"},
        {R"([{"path": "/a", "raw": "HTTP/1.1 200 OK\r\n\r\n", "status": 200}])",
         "routes[0].status: not used with \"raw\""},
        {R"([{"path": "/a"}, {"path": "/b", "prefix": "yes"}])", "routes[1].prefix: expected true or false"},
    };
    for (const auto& c : cases) {
        std::string error;
        std::vector<veltemu::EmuHttpRoute> routes;
        EXPECT_FALSE(veltemu::EmuHttpRoutesFromJson(ParseJson(c.routes), "routes", &routes, &error)) << c.routes;
        // rfind at position 0 checks that the error starts with the expected text, so the message
        // may go on with more detail. Each case names the first bad member by its path, such as
        // routes[1].prefix.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.routes << " gave: " << error;
    }
}

}  // namespace
