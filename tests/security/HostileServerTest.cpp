// What a hostile server, or an application asking for endless transfers, may
// not do: hold a transfer for ever, or take every transfer slot and memory
// from the other applications.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <EntryPoints.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "NetTestSupport.h"

namespace velttest {
namespace {

// The thread sanitizer keeps shadow memory for every byte the process
// touches, several times its size: resident memory grows that much more.
#if defined(__SANITIZE_THREAD__)
const long kResidentGrowth = 4;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
const long kResidentGrowth = 4;
#else
const long kResidentGrowth = 1;
#endif
#else
const long kResidentGrowth = 1;
#endif

// A server that answers every connection with a header block announcing a
// large body, sends nBurst bytes of it at once, then one byte per interval
// (or nothing more: interval 0) until the client goes.
class TricklingServer {
public:
    TricklingServer(size_t nBurst, int nIntervalMs) : m_nBurst(nBurst), m_nIntervalMs(nIntervalMs)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_nPort = ntohs(addr.sin_port);
        listen(m_fd, 512);
        m_accept = std::thread([this] { Accept(); });
    }

    ~TricklingServer()
    {
        m_bStop = true;
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_accept.join();
        for (std::thread& t : m_clients) {
            t.join();
        }
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_nPort) + "/slow"; }
    int Connections() const { return m_nConnections.load(); }

private:
    void Accept()
    {
        while (!m_bStop) {
            const int client = accept(m_fd, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            ++m_nConnections;
            m_clients.emplace_back([this, client] { Serve(client); });
        }
    }

    void Serve(int client)
    {
        char request[4096];
        if (recv(client, request, sizeof(request), 0) > 0) {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n";
            send(client, head.data(), head.size(), MSG_NOSIGNAL);
            const std::string burst(m_nBurst, 'x');
            send(client, burst.data(), burst.size(), MSG_NOSIGNAL);
            while (!m_bStop && m_nIntervalMs > 0 && send(client, "x", 1, MSG_NOSIGNAL) == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_nIntervalMs));
            }
            while (!m_bStop && m_nIntervalMs == 0) {
                char byte;
                if (recv(client, &byte, 1, MSG_DONTWAIT) == 0) {
                    break;  // the client went
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        close(client);
    }

    size_t m_nBurst;
    int m_nIntervalMs;
    int m_fd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};
    std::thread m_accept;
    std::vector<std::thread> m_clients;
};

class HostileServerTest : public NetTest {
protected:
    std::string Send(const std::string& url, const std::string& caller, const Json::Value& extra = Json::Value())
    {
        action act;
        act.strCaller = caller;
        act.jsonRequest["func"] = "send";
        Json::Value& params = act.jsonRequest["params"];
        params["requrl"] = url;
        params["reqId"] = UniqueId("hostile");
        params["smartHdParam"]["isUse"] = false;
        for (const std::string& name : extra.getMemberNames()) {
            params[name] = extra[name];
        }
        return FindEntryPoint("rest")(act).asString();
    }

    long ResidentKiB()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.compare(0, 6, "VmRSS:") == 0) {
                return std::stol(line.substr(6));
            }
        }
        return 0;
    }

    EventCollector m_events;
};

TEST_F(HostileServerTest, TransfersNeverLiveForEver)
{
    TricklingServer trickle(0, 200);  // a byte every 200 ms: never idle
    TricklingServer silent(0, 0);     // nothing after the header block
    Merge(ParseJson(R"({"settings": {"db/velt/http/idle_timeout_seconds": 2}})"));
    const struct {
        const char* name;
        std::string url;
        const char* extra;
        const char* logged;
    } cases[] = {
        // Below a second counts as a second, instead of libcurl's "no time-out".
        {"700 ms", trickle.Url(), R"({"timeout": 700, "interval": 300})", "nTimeOut = 1"},
        // Zero or negative counts as absent: the ten-second default.
        {"negative", trickle.Url(), R"({"timeout": -5})", "nTimeOut = 10"},
        {"zero", trickle.Url(), R"({"timeout": 0})", "nTimeOut = 10"},
        // However long the time-out, a transfer that receives nothing ends at the idle bound.
        {"idle", silent.Url(), R"({"timeout": 600000})", "nTimeOut = 600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = m_events.Count("RestResponse");
        ASSERT_EQ(Send(c.url, "org.example.app", ParseJson(c.extra)), "success");
        EXPECT_TRUE(LogContains(c.logged));
        ASSERT_TRUE(m_events.WaitForCount("RestResponse", before + 1, 60000));
        const Json::Value rsp = m_events.Events().back()["rsp"];
        EXPECT_EQ(rsp["stat"], "fail");
        EXPECT_EQ(rsp["status"], static_cast<int>(CURLE_OPERATION_TIMEDOUT));
    }
}

TEST_F(HostileServerTest, InFlightCapsKeepOtherApplicationsServed)
{
    // The server sends 1 MB of each body at once, then stalls.
    TricklingServer stalling(1 << 20, 0);
    Merge(ParseJson(R"({"settings": {"db/velt/http/max_transfers_per_caller": 16,
                                      "db/velt/http/max_transfers": 40}})"));
    const long before = ResidentKiB();
    int nAccepted = 0;
    for (int i = 0; i < 300; ++i) {
        nAccepted += Send(stalling.Url(), "org.example.hostile") == "success" ? 1 : 0;
    }
    EXPECT_EQ(nAccepted, 16);
    EXPECT_TRUE(LogContains("caller [org.example.hostile] has 16 of 16 transfers in flight"));
    ASSERT_TRUE(WaitFor([&] { return stalling.Connections() == 16; }));
    // Another application is still served.
    veltemu::EmuHttpReply ok;
    ok.body = "{}";
    Route("/", ok);
    const size_t nBefore = m_events.Count("RestResponse");
    ASSERT_EQ(Send(BaseUrl() + "/other", "org.example.victim"), "success");
    ASSERT_TRUE(m_events.WaitForCount("RestResponse", nBefore + 1));
    EXPECT_EQ(m_events.Events().back()["rsp"]["status"], 200);
    // 16 bodies of 1 MB, not 300.
    EXPECT_LT(ResidentKiB() - before, 100 * 1024 * kResidentGrowth);
}

}  // namespace
}  // namespace velttest
