// What an application's hostile values may not do: smuggle header lines onto
// the wire, cut a body short, tune a channel by wrapping its number, reach the
// platform with a negative source, leave the capture folder, forge log lines,
// or throw out of an entry point.
#include <gtest/gtest.h>

#include <EntryPoints.h>
#include <VELTInternalRestMgr.h>
#include <VELTVDUtilMediator.h>
#include <VirtualTV.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "NetTestSupport.h"

namespace velttest {
namespace {

namespace fs = std::filesystem;

class HostileInputTest : public NetTest {
protected:
    // Looks up an entry point by name and calls it with an action carrying the caller id, the same
    // path an application's request takes.
    Json::Value Call(const std::string& name, const Json::Value& request, const std::string& caller = "org.example.app")
    {
        action act;
        act.strCaller = caller;
        act.jsonRequest = request;
        return FindEntryPoint(name)(act);
    }

    // Wraps params in a "send" request to the "rest" entry point; its reply is the string
    // "success" or "error".
    Json::Value Send(const Json::Value& params, const std::string& caller = "org.example.app")
    {
        Json::Value request(Json::objectValue);
        request["func"] = "send";
        request["params"] = params;
        return Call("rest", request, caller);
    }

    // No recent log line holds a control character but its own line end.
    void ExpectOneLinePerMessage()
    {
        // The loop bound i + 1 < line.size() leaves each line's final byte unchecked, and a line
        // of one character has nothing checked.
        for (const std::string& line : veltemu::RecentLogLines(100000)) {
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                const unsigned char c = static_cast<unsigned char>(line[i]);
                ASSERT_FALSE(c < 0x20 || c == 0x7f) << "control character in: " << line;
            }
        }
    }
};

TEST_F(HostileInputTest, ValuesThatWouldStartAHeaderLineRefuseTheRequest)
{
    const struct {
        const char* name;
        const char* params;       // a "send" to the published server's key path
        const char* caller;
        const char* profile;      // merged first
    } cases[] = {
        {"client version", R"({"requrl": "api/v1/x", "smartHdParam": {"clientVersion": "1.0\r\nX-Smuggled: yes\r\nAToken: forged"}})",
         "org.example.app", "{}"},
        {"caller id", R"({"requrl": "api/v1/x"})", "org.example.app\r\nX-Smuggled: yes", "{}"},
        {"caller line", R"({"requrl": "api/v1/x", "headerList": ["X-Evil: a\r\nAToken: forged"]})", "org.example.app", "{}"},
        {"NUL in a caller line", R"({"requrl": "api/v1/x", "headerList": ["X-Evil: a\u0000b"]})", "org.example.app", "{}"},
        {"tab", R"({"requrl": "api/v1/x", "headerList": ["X-Evil: a\tb"]})", "org.example.app", "{}"},
        {"DEL", R"({"requrl": "api/v1/x", "smartHdParam": {"clientVersion": "1\u007f"}})", "org.example.app", "{}"},
        {"platform value", R"({"requrl": "api/v1/x"})", "org.example.app",
         R"({"system_settings": {"string": {"10036": "US\r\nX-Smuggled: yes"}}})"},
        {"direct URL, caller line", R"({"requrl": "{base}/x", "smartHdParam": {"isUse": false}, "headerList": ["A: 1\nB: 2"]})",
         "org.example.app", "{}"},
    };
    // Each case merges its profile, clears the server's records, puts the server's base URL in
    // place of "{base}" and expects "error", then calls veltemu::Reset before the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Merge(ParseJson(c.profile));
        m_server.ClearRecords();
        std::string params = c.params;
        const size_t base = params.find("{base}");
        if (base != std::string::npos) {
            // 6 is the length of "{base}".
            params.replace(base, 6, BaseUrl());
        }
        EXPECT_EQ(Send(ParseJson(params), c.caller), "error");
        veltemu::Reset();
    }
    // A good request afterwards reaches the server: nothing before it did.
    Json::Value good(Json::objectValue);
    good["requrl"] = "api/v1/after";
    EventCollector events;
    EXPECT_EQ(Send(good), "success");
    ASSERT_TRUE(m_server.WaitForRequests(1, 10000));
    EXPECT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].uri, "/api/v1/after");
    // The library's own engine keeps the same rule.
    Json::Value internal = ParseJson(R"({"requrl": "x", "smartHdParam": {"isUse": false}, "headerList": ["A: 1\r\nB: 2"]})");
    // CVELTInternalRestMgr::Send is called directly with a null second argument and must refuse
    // the CR LF inside a header line too.
    EXPECT_EQ(CVELTInternalRestMgr::GetInstance()->Send(internal, nullptr), "error");
}

TEST_F(HostileInputTest, PutBodiesKeepTheirLength)
{
    // PUT and POST each carry a 7-byte body with a NUL at index 2; the server must receive all 7
    // bytes, not the 2 a C-string length would give.
    for (const char* method : {"PUT", "POST"}) {
        m_server.ClearRecords();
        Json::Value params(Json::objectValue);
        params["requrl"] = BaseUrl() + "/body";
        params["Method"] = method;
        params["smartHdParam"]["isUse"] = false;
        // The length argument is needed: constructing from the literal alone would stop at the NUL
        // and give "ab".
        params["body"] = std::string("ab\0cdef", 7);
        EXPECT_EQ(Send(params), "success");
        ASSERT_TRUE(m_server.WaitForRequests(1, 10000)) << method;
        EXPECT_EQ(m_server.Requests()[0].bodyBytes, 7u) << method;
        EXPECT_EQ(m_server.Requests()[0].body, std::string("ab\0cdef", 7)) << method;
    }
}

TEST_F(HostileInputTest, ChannelNumbersAndSourcesOutsideTheirRangeTuneNothing)
{
    const struct {
        const char* call;
        // 65541 and 65543 are 65536 + 5 and 65536 + 7, so cut to 16 bits they would wrap to small
        // valid majors. Negative minors and sources are out of range, and tunehelper2's
        // "major-minor" text must parse to in-range numbers.
        const char* request;
    } cases[] = {
        {"tune", R"({"func": "setChannel", "params": {"major": 65541, "minor": 1}})"},
        {"tune", R"({"func": "setChannel", "params": {"major": 5, "minor": -1}})"},
        {"tune", R"({"func": "setChannelNumberInfo", "params": {"major": 70000, "minor": 1, "source": -1}})"},
        {"tune", R"({"func": "setChannelNumberInfo", "params": {"major": 5, "minor": 1, "source": -7}})"},
        {"tune", R"({"func": "setSource", "params": {"source": -2, "seek": 0}})"},
        {"tvs", R"({"func": "setSource", "params": {"ESource": -3}})"},
        {"tunehelper", R"({"func": "setChannel", "params": {"tuneType": "Antenna", "channel": {"major": 65543, "minor": 65537}}})"},
        {"tunehelper", R"({"func": "setChannel", "params": {"tuneType": "MBR", "channel": {"major": 65543, "minor": 1}}})"},
        {"tunehelper", R"({"func": "setChannel", "params": {"tuneType": "MBR", "channel": {"major": 5, "minor": 1, "source": -5}}})"},
        {"tunehelper2", R"({"func": "setChannel", "params": {"channelNumber": "junk"}})"},
        {"tunehelper2", R"({"func": "setChannel", "params": {"channelNumber": "-"}})"},
        {"tunehelper2", R"({"func": "setChannel", "params": {"channelNumber": "99999-99999"}})"},
        {"tunehelper2", R"({"func": "setChannel", "params": {"channelNumber": "65541-1"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Reset runs before each case so the observations below hold only that case's calls.
        veltemu::Reset();
        // Every case must answer false in "rsp" and leave no SetService or SetSource call on the
        // TV service and no MBR call.
        EXPECT_EQ(Call(c.call, ParseJson(c.request))["rsp"], false);
        for (const Json::Value& call : Observe("tv_service_calls")) {
            EXPECT_NE(call["call"], "SetService");
            EXPECT_NE(call["call"], "SetSource");
        }
        EXPECT_TRUE(Observe("mbr_calls").empty());
    }
}

TEST_F(HostileInputTest, CaptureFolderIsNeverLeft)
{
    // The capture folder the mediator resets, and a folder outside it whose victim.jpeg must
    // survive every attempt below.
    const std::string captures = Root() + "/tmp/rerivudo";
    const std::string elsewhere = Root() + "/elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere + "/victim.jpeg") << "x";
    CVELTVDUtilMediator* pMediator = CVELTVDUtilMediator::GetInstance();
    auto deleteCapture = [&](const std::string& path) {
        Json::Value params(Json::objectValue);
        params["filePath"] = path;
        return pMediator->m_DeleteCaptureFile(params);
    };

    // The capture folder replaced by a link to another folder.
    fs::remove_all(captures);
    fs::create_directories(Root() + "/tmp");
    // The capture folder itself becomes a directory symlink: the reset must refuse it, and
    // deleting through it must fail.
    fs::create_directory_symlink(elsewhere, captures);
    pMediator->m_resetInternalCapturePath();
    EXPECT_FALSE(deleteCapture(captures + "/victim.jpeg"));
    EXPECT_TRUE(fs::exists(elsewhere + "/victim.jpeg"));
    EXPECT_TRUE(LogContains("is not a directory of its own: refused"));

    // A folder inside that is a link, on the way to the file.
    fs::remove(captures);
    fs::create_directories(captures);
    // Here the capture folder is real but a subfolder links outward, so the check must cover every
    // folder on the path, not only the top one.
    fs::create_directory_symlink(elsewhere, captures + "/sub");
    EXPECT_FALSE(deleteCapture(captures + "/sub/victim.jpeg"));
    EXPECT_TRUE(fs::exists(elsewhere + "/victim.jpeg"));

    // A folder of another user is not the service's to empty.
    if (geteuid() == 0) {
        std::ofstream(captures + "/theirs.jpeg") << "x";
        ASSERT_EQ(chown(captures.c_str(), 4242, 4242), 0);
        pMediator->m_resetInternalCapturePath();
        EXPECT_TRUE(fs::exists(captures + "/theirs.jpeg"));
        EXPECT_TRUE(LogContains("belongs to another user: refused"));
        ASSERT_EQ(chown(captures.c_str(), 0, 0), 0);
    }
}

TEST_F(HostileInputTest, OneLogLinePerMessage)
{
    // A path that forges a log line of its own, and terminal escapes.
    Json::Value request = ParseJson(R"({"func": "DeleteCaptureFile", "params": {}})");
    // The path carries a newline followed by text shaped like a log line, a carriage return and an
    // ANSI colour escape.
    request["params"]["filePath"] = "/nowhere\nI/rerivudo(1:1): forged line\r\x1b[31mred";
    Call("vdutil", request);
    // A caller id and a settings key with line breaks.
    Call("vconf", ParseJson(R"({"func": "vconf_get_str", "params": {"key": "db/x\ny"}})"), "org.app\nI/forged");
    // A server header that carries a carriage return and an escape.
    veltemu::EmuHttpReply raw;
    // A raw reply lets the server send a header with a bare CR and an escape byte, which a built
    // reply would not contain.
    raw.raw = "HTTP/1.1 200 OK\r\nX-Evil: a\rb\x1b[31m\r\nContent-Length: 2\r\n\r\n{}";
    Route("/", raw);
    Json::Value params(Json::objectValue);
    params["requrl"] = BaseUrl() + "/evil";
    params["smartHdParam"]["isUse"] = false;
    EventCollector events;
    EXPECT_EQ(Send(params), "success");
    ASSERT_TRUE(events.WaitForCount("RestResponse", 1));
    // The CR and ESC must be logged as the visible text \r and \x1b, keeping the forged text on
    // the same line.
    EXPECT_TRUE(LogContains("forged line\\r\\x1b[31mred"));
    ExpectOneLinePerMessage();
}

TEST_F(HostileInputTest, DeeplyNestedValuesNeverThrowOutOfAnEntryPoint)
{
    // 5000 nested empty arrays, placed both in the operator configuration value and in the
    // mso_config setting.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    Json::Value profile(Json::objectValue);
    profile["system_settings"]["string"]["10062"] = deep;  // the operator configuration
    profile["settings"]["db/mw/mso_config"] = deep;
    Merge(profile);
    const struct {
        const char* call;
        const char* request;
    } cases[] = {
        {"productinfo", R"({"func": "getMobileZQTuneInfo"})"},
        {"tunehelper2", R"({"func": "setChannel", "params": {"channelNumber": "5-1"}})"},
        {"vantic", R"({"func": "getTVChannelData", "params": {}})"},
        {"zqhelper", R"({"func": "getChList", "params": {}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Only that no exception escapes the entry point is checked; the reply's content is not
        // examined.
        EXPECT_NO_THROW(Call(c.call, ParseJson(c.request)));
    }
}

}  // namespace
}  // namespace velttest
