/*
 * Sends requests to the NetTest fixture's local server through the CVELTInternalRestMgr singleton
 * and through VELTSendOwnRequest. OnReply appends each reply to g_replies under a mutex, together
 * with the kernel id of the thread it arrived on. WaitReply polls that list for the reply whose
 * rsp.id matches a request's reqId. The second part builds a private CVELTHttpEngine configured
 * like the library's own, hands it RecordJob jobs through m_WritePipe, and checks that StopWorker
 * drops a stuck transfer and refuses later jobs.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <VELTHttpEngine.h>
#include <VELTInternalRestMgr.h>
#include <VELTOwnRequests.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

#include "NetTestSupport.h"

namespace {

// Guards g_replies. The engine's worker thread appends to it while test code reads it.
std::mutex g_repliesMutex;
std::vector<std::pair<std::string, long>> g_replies;  // text and the thread it arrived on

// Records the reply with the kernel thread id from SYS_gettid, so a test can compare the
// delivering thread with its own.
void OnReply(std::string text)
{
    std::lock_guard<std::mutex> lock(g_repliesMutex);
    g_replies.emplace_back(text, static_cast<long>(syscall(SYS_gettid)));
}

class InternalRestMgrTest : public velttest::NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        std::lock_guard<std::mutex> lock(g_repliesMutex);
        // The manager is a singleton that lives across tests, so only the collected replies are
        // reset here.
        g_replies.clear();
    }

    CVELTInternalRestMgr* Mgr() { return CVELTInternalRestMgr::GetInstance(); }

    // Builds a minimal request: an absolute URL on the fixture's server, smartHdParam.isUse set to
    // false, GET, and a unique reqId. The reply echoes the reqId as rsp.id, which is what
    // WaitReply matches on.
    Json::Value Params(const std::string& path)
    {
        Json::Value params(Json::objectValue);
        params["requrl"] = BaseUrl() + path;
        params["smartHdParam"]["isUse"] = false;
        params["Method"] = "GET";
        params["reqId"] = UniqueId("internal");
        return params;
    }

    // The reply for the request with this id, parsed; null when none arrives.
    Json::Value WaitReply(const std::string& id, long* pThread = nullptr)
    {
        Json::Value found;
        velttest::WaitFor([&] {
            std::lock_guard<std::mutex> lock(g_repliesMutex);
            for (const auto& reply : g_replies) {
                Json::Value value = velttest::ParseJson(reply.first);
                if (value["rsp"]["id"] == id) {
                    found = value;
                    if (pThread != nullptr) {
                        *pThread = reply.second;
                    }
                    return true;
                }
            }
            return false;
        }, 20000);
        // If the wait ends without a match, found is still null, and callers test for that with
        // isNull.
        return found;
    }
};

TEST_F(InternalRestMgrTest, RepliesReachTheCallbackOnTheWorker)
{
    veltemu::EmuHttpReply reply;
    reply.body = R"({"channels": [1, 2]})";
    Route("/", reply);
    Json::Value params = Params("/list");
    params["Method"] = "DELETE";  // not offered here: sent as GET
    params["timeout"] = 5000;      // not read: the time-out is fixed
    long nThread = 0;
    // "success" only means the request was accepted. The answer arrives later through OnReply.
    ASSERT_EQ(Mgr()->Send(params, OnReply), "success");
    const Json::Value answer = WaitReply(params["reqId"].asString(), &nThread);
    ASSERT_FALSE(answer.isNull());
    EXPECT_EQ(answer["id"], "RestResponse");
    EXPECT_EQ(answer["rsp"]["data"], velttest::ParseJson(R"({"channels": [1, 2]})"));
    EXPECT_EQ(answer["rsp"]["status"], 200);
    // The callback runs on another thread, so delivery is asynchronous with respect to Send.
    EXPECT_NE(nThread, static_cast<long>(syscall(SYS_gettid)));
    // The server's record shows the method actually sent, so the DELETE asked for above is seen as
    // GET.
    EXPECT_EQ(m_server.Requests().back().method, "GET");
}

TEST_F(InternalRestMgrTest, FailuresReachTheCallbackToo)
{
    Json::Value params = Params("/x");
    // Port 1 on the loopback address is expected to refuse the connection, which gives curl's
    // CURLE_COULDNT_CONNECT, code 7.
    params["requrl"] = "http://127.0.0.1:1/refused";
    ASSERT_EQ(Mgr()->Send(params, OnReply), "success");
    const Json::Value answer = WaitReply(params["reqId"].asString());
    ASSERT_FALSE(answer.isNull());
    EXPECT_EQ(answer["rsp"]["stat"], "fail");
    EXPECT_EQ(answer["rsp"]["status"], static_cast<int>(CURLE_COULDNT_CONNECT));
    // The log uses the manager's own template, which has no space before MESSAGE, the same as
    // kOwnEngine below.
    EXPECT_TRUE(LogContains("vdcurl is error, Error code: 7,MESSAGE: "));
}

// The library's own callers get their reply with the context they sent it
// with: two requests in flight at once, each answered to its own.
TEST_F(InternalRestMgrTest, OwnRequestsRepliesCarryTheirContext)
{
    struct Inbox {
        std::mutex mutex;
        std::vector<std::string> replies;
    } first, second;
    // The callback gets back the pContext pointer that was passed to VELTSendOwnRequest, so each
    // reply lands in the Inbox it was sent with.
    const VELTReplyFunction keep = [](void* pContext, const std::string& strReply) {
        Inbox* inbox = static_cast<Inbox*>(pContext);
        std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->replies.push_back(strReply);
    };
    veltemu::EmuHttpReply slow;
    slow.body = "\"slow\"";
    // The 300 ms delay keeps the slow request in flight while the quick one is answered. Each
    // reply must still reach its own context.
    slow.delayMs = 300;
    veltemu::EmuHttpReply quick;
    quick.body = "\"quick\"";
    m_server.SetRoutes({{"GET", "/slow", false, slow}, {"GET", "/quick", false, quick}});
    ASSERT_EQ(VELTSendOwnRequest(Params("/slow"), keep, &first), "success");
    ASSERT_EQ(VELTSendOwnRequest(Params("/quick"), keep, &second), "success");
    for (Inbox* inbox : {&first, &second}) {
        ASSERT_TRUE(velttest::WaitFor([inbox] {
            std::lock_guard<std::mutex> lock(inbox->mutex);
            return !inbox->replies.empty();
        }));
    }
    EXPECT_EQ(velttest::ParseJson(first.replies.at(0))["rsp"]["data"], "slow");
    EXPECT_EQ(velttest::ParseJson(second.replies.at(0))["rsp"]["data"], "quick");
    // Exactly one reply arrives per request, and neither context receives a duplicate.
    EXPECT_EQ(first.replies.size() + second.replies.size(), 2u);
}

TEST_F(InternalRestMgrTest, SendAnswers)
{
    // A request with no requrl, a non-string requrl, or a null value is refused with "error".
    EXPECT_EQ(Mgr()->Send(velttest::ParseJson(R"({"Method": "GET"})"), OnReply), "error");
    EXPECT_EQ(Mgr()->Send(velttest::ParseJson(R"({"requrl": 1})"), OnReply), "error");
    EXPECT_EQ(Mgr()->Send(Json::Value(), OnReply), "error");
    // Without a callback the reply is only logged.
    Json::Value params = Params("/nocallback");
    EXPECT_EQ(Mgr()->Send(params, nullptr), "success");
    // With no callback, the server receiving the request is the only visible effect.
    ASSERT_TRUE(m_server.WaitForRequests(1, 10000));
}

TEST_F(InternalRestMgrTest, KeyPathHeadersUseTheLowerCasePsidOnly)
{
    // Merges emulated settings that include the values P-1 and D-1, so the loop can see which of
    // them reach the request headers.
    Merge(velttest::ParseJson(R"({"system_settings": {"int": {"10056": 1}, "string": {"10045": "P-1", "10049": "D-1"}},
        "comss": {"tags": {"api": "groupA"}}})"));
    for (bool bUsePsid : {false, true}) {
        m_server.ClearRecords();
        Json::Value params(Json::objectValue);
        // A relative requrl is still sent to the fixture's server, and only the path reaches it,
        // as the uri check below shows.
        params["requrl"] = "api/v1/list";
        params["reqId"] = UniqueId("keypath");
        params["smartHdParam"]["isPSID"] = bUsePsid;
        ASSERT_EQ(Mgr()->Send(params, OnReply), "success");
        ASSERT_FALSE(WaitReply(params["reqId"].asString()).isNull());
        const veltemu::EmuHttpRequest request = m_server.Requests().back();
        EXPECT_EQ(request.uri, "/api/v1/list");  // no tag, no vendor code here
        std::string psid = "<absent>", duid = "<absent>", caller = "<absent>";
        // The last matching header wins. Names are compared with exact case, so only a header
        // named "psid" counts.
        for (const auto& header : request.headers) {
            psid = header.first == "psid" ? header.second : psid;
            duid = header.first == "DUID" ? header.second : duid;
            caller = header.first == "X-Vd-Caller" ? header.second : caller;
        }
        EXPECT_EQ(psid, bUsePsid ? "P-1" : "<absent>");
        // Neither pass may carry a DUID or an X-Vd-Caller header.
        EXPECT_EQ(duid, "<absent>");
        EXPECT_EQ(caller, "<absent>");
    }
}

}  // namespace

namespace {

// An engine of the test's own, set up as the library's own one, since the
// singletons live for the whole program.
const VELTHttpEngineConfig kOwnEngine = {"CVELTInternalRestMgr",        false, false, false, false,
                                         VELTStatusLineRule::Http1Only, "vdcurl is error, Error code: %d,MESSAGE: %s"};

// A record in the test engine's hands; its reply goes to the record's callback.
class RecordJob : public CVELTHttpJob {
public:
    // Passes the record's fields and key to the base job and keeps the record, so that Deliver can
    // send the styled reply text to the record's callback.
    explicit RecordJob(stVeltHttpRequest* req) : CVELTHttpJob(VELTFieldsOf(*req), VELTKeyOf(*req), 60), m_record(req) {}
    void Deliver(const Json::Value& root) override { m_record->pfnCallback(root.toStyledString()); }

private:
    VELTRecordPtr<stVeltHttpRequest> m_record;
};

class HttpEngineStopTest : public velttest::NetTest {};

TEST_F(HttpEngineStopTest, StoppingReleasesTransfersInFlightAndRefusesNewOnes)
{
    veltemu::EmuHttpReply silent;
    silent.neverAnswer = true;
    // The route never answers, so the transfer stays in flight until the engine stops.
    Route("/", silent);
    {
        CVELTHttpEngine engine(kOwnEngine);
        auto* req = new stVeltHttpRequest;
        req->strUrl = BaseUrl() + "/stuck";
        req->bSmartTVHeader = false;
        req->pHeaderList = curl_slist_append(nullptr, "X-Held: 1");
        req->pfnCallback = OnReply;
        // m_WritePipe hands the job to the engine's worker and returns true when the job is
        // accepted.
        ASSERT_TRUE(engine.m_WritePipe(new RecordJob(req)));
        // Waiting until the server holds the request ensures that the transfer really is in flight
        // when the stop comes.
        ASSERT_TRUE(m_server.WaitForRequests(1, 10000));
        engine.StopWorker();  // the stuck transfer is dropped and released, without a reply
        auto* late = new stVeltHttpRequest;
        late->strUrl = BaseUrl() + "/late";
        EXPECT_FALSE(engine.m_WritePipe(new RecordJob(late)));  // released by the engine
        engine.StopWorker();                     // a second stop does nothing
    }
    // Once the engine's scope has closed, no reply mentioning /stuck may have reached OnReply.
    std::lock_guard<std::mutex> lock(g_repliesMutex);
    for (const auto& reply : g_replies) {
        EXPECT_EQ(reply.first.find("/stuck"), std::string::npos) << reply.first;
    }
}

}  // namespace
