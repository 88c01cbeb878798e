/*
 * Tests how CZQHelper answers JSON requests on a test TV built from a ZQProfile. Each test loads a
 * profile, wraps request text in an action record and checks the answer and the log lines.
 * ConfigurationReads counts the operator-configuration reads the test TV observed, so a test can
 * show that the helper rebuilds its lists for every request. The refresh-timer test needs the GLib
 * main loop that the support file runs on its own thread for the whole program.
 */
#include <gtest/gtest.h>

#include <TVServiceAPI.h>
#include <VirtualTV.h>
#include <ZQHelper.h>
#include <ZQHelperImp.h>

#include "ZQTestSupport.h"

namespace {

using velttest::ParseJson;
using velttest::ZQProfile;

class ZQHelperTest : public velttest::TvTest {
protected:
    static CZQHelper* Helper() { return CZQHelper::GetInstance(); }

    // Only jsonRequest is filled; the rest of the action keeps its defaults, so the caller fields
    // stay empty.
    Json::Value Call(const std::string& text)
    {
        action act;
        act.jsonRequest = ParseJson(text);
        return Helper()->CallZQHelperAPI(act);
    }

    // Counts the observed content-server client calls whose operation is GetConfiguration; a test
    // compares it before and after its requests.
    int ConfigurationReads()
    {
        int nReads = 0;
        for (const Json::Value& call : Observe("content_server_client_calls")) {
            nReads += call["operation"] == "IBCRemoteContentMSO::GetConfiguration" ? 1 : 0;
        }
        return nReads;
    }
};

TEST_F(ZQHelperTest, AnswersEveryRequestShape)
{
    // Source 2 leaves every list empty, so each request shape gets its empty or error answer.
    LoadProfile(ZQProfile("US", "", 2, "ANT"));
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"({"params": {}})", R"({"rsp": "func error"})"},
        {R"({"func": "setRefreshInterval", "params": {}})", R"({"rsp": "func error, Your Input : setRefreshInterval"})"},
        {R"({"func": "getMVPDChList"})", R"({"req": "getMVPDChList", "rsp": {"rsp": "Empty"}})"},
        {R"({"func": "getMBRChannelNumber"})", R"({"req": "getMBRChannelNumber", "rsp": {"chNum": -1, "stat": false}})"},
        {R"({"func": "getChList"})", R"({"req": "getChList", "rsp": []})"},
    };
    for (const auto& c : cases) {
        // Puts the request text on any failure, so a failing case can be told apart.
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Call(c.request), ParseJson(c.answer));
    }
    EXPECT_TRUE(LogContains("ZQ Function Name is NOT valid!!"));
}

TEST_F(ZQHelperTest, RebuildsOnEveryRequest)
{
    LoadProfile(ZQProfile("US", "", 0, "ANT"));
    const int nBefore = ConfigurationReads();
    // Of the five tunable entries, only "4-1", "7-1" and "9-1" come back: the entry with an empty
    // number and the plain string drop out.
    EXPECT_EQ(Call(R"({"func": "getChList"})")["rsp"], ParseJson(R"(["4-1", "7-1", "9-1"])"));
    Json::Value fewer = ZQProfile("US", "", 0, "ANT");
    fewer["content_server_client"]["remote_content_mso"]["tunable_channel_list"] =
        ParseJson(R"({"channel_array": [{"str_channel_number": "2-1"}]})");
    // The merged profile keeps only "2-1", so a second answer of ["2-1"] proves that the list was
    // rebuilt and not cached.
    Merge(fewer);
    EXPECT_EQ(Call(R"({"func": "getChList"})")["rsp"], ParseJson(R"(["2-1"])"));
    // The rise covers both requests, at least one configuration read for each.
    EXPECT_GE(ConfigurationReads() - nBefore, 2);
    EXPECT_TRUE(LogContains("strLineup = [LU-9]"));
}

TEST_F(ZQHelperTest, LooksAtTheTunerBeforeTheOperatorSettings)
{
    // Tuner source and IP control outside the US: this helper lists the
    // tuner's channels, the cached helper the (refused) operator list.
    LoadProfile(ZQProfile("DE", "IP", 0, "ANT"));
    // The programme source ids come back in list order: "abc" drops out and the repeated 1002
    // stays.
    EXPECT_EQ(Call(R"({"func": "getChList"})")["rsp"], ParseJson("[1001, 1002, 1002]"));
    CZQHelperImp::GetInstance()->InitializeZQHelper();
    action act;
    act.jsonRequest = ParseJson(R"({"func": "getChList", "params": {}})");
    EXPECT_EQ(CZQHelperImp::GetInstance()->CallZQHelperAPI(act)["rsp"], ParseJson("[]"));
}

TEST_F(ZQHelperTest, RefreshTimerStartsOnceAndFires)
{
    LoadProfile(ZQProfile("US", "", 0, "ANT"));
    Helper()->InitializeZQHelper();
    // ASSERT, since the later counts mean something only after exactly one timer was set.
    ASSERT_EQ(LogCount("Set new Timer, m_nTimerIdDataRefresh("), 1);
    Helper()->InitializeZQHelper();  // a pending refresh is not restarted
    EXPECT_TRUE(LogContains("Timer is already working. m_nTimerIdDataRefresh("));

    // A channel search asks for a refresh too, without postponing this one.
    EXPECT_EQ(CZQHelper::TVChChangeCB(SIGNAL_SEARCH_CHANNEL_DONE, 1, 0, nullptr, nullptr), 1);
    EXPECT_EQ(LogCount("Set new Timer, m_nTimerIdDataRefresh("), 1);

    // The one pending refresh fires and rebuilds the list.
    ASSERT_TRUE(velttest::WaitFor([this] { return LogContains("m_curChannelList.size : 3"); }, 30000));
    EXPECT_EQ(LogCount("m_refreshDataCB("), 1);
}

}  // namespace
