/*
 * Tests the ZQ helper singleton through CallZQHelperAPI: request validation, the refresh-interval
 * timer and the channel list it builds for each kind of source. It also covers list rebuilds after
 * a channel search, after settings changes and after the operator box's asynchronous answer. Start
 * loads a profile and re-initialises the helper, so each case gets a list built from its own
 * profile. ChList and ChannelNumber wrap the two query calls and return only "rsp". Many checks
 * read the helper's log, so the expected strings must match its messages exactly, including
 * punctuation.
 */
#include <gtest/gtest.h>

#include <EmuLocalServers.h>
#include <VirtualTV.h>
#include <ZQHelperImp.h>

#include "ZQTestSupport.h"

namespace {

using velttest::ParseJson;
using velttest::ZQProfile;

class ZQHelperImpTest : public velttest::TvTest {
protected:
    static CZQHelperImp* Helper() { return CZQHelperImp::GetInstance(); }

    // Loads the TV and initialises the helper on it, as the host does at start.
    void Start(const Json::Value& profile)
    {
        LoadProfile(profile);
        Helper()->InitializeZQHelper();
    }

    Json::Value Call(const std::string& text)
    {
        action act;
        act.jsonRequest = ParseJson(text);
        return Helper()->CallZQHelperAPI(act);
    }

    Json::Value ChList() { return Call(R"({"func": "getChList", "params": {}})")["rsp"]; }

    Json::Value ChannelNumber(int sourceId)
    {
        return Call(R"({"func": "getMBRChannelNumber", "params": {"source_id": )" + std::to_string(sourceId) + "}}")["rsp"];
    }
};

TEST_F(ZQHelperImpTest, AnswersEveryRequestShape)
{
    Start(ZQProfile("US", "", 0, "ANT"));
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"({"params": {}})", R"({"velt_ret_type": -100, "rsp": "func error"})"},
        {R"({"func": "getChannels", "params": {}})",
         R"({"velt_ret_type": -100, "rsp": "func error, Your Input : getChannels"})"},
        {R"({"func": "getChList"})", R"({"velt_ret_type": -200, "req": "getChList", "rsp": "params error"})"},
        {R"({"func": "getChList", "params": "x"})", R"({"velt_ret_type": -200, "req": "getChList", "rsp": "params error"})"},
        {R"({"func": "getMBRChannelNumber", "params": {"source_id": "1001"}})",
         R"({"velt_ret_type": 0, "req": "getMBRChannelNumber", "rsp": {"chNum": -1, "stat": false}})"},
        {R"({"func": "setRefreshInterval", "params": {"interval": 1800000}})",
         R"({"velt_ret_type": 0, "req": "setRefreshInterval", "rsp": null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Call(c.request), ParseJson(c.answer));
    }
    EXPECT_TRUE(LogContains("Failed to Parse source_id."));
}

TEST_F(ZQHelperImpTest, RefreshIntervalOnlyGrows)
{
    Start(ZQProfile("US", "", 0, "ANT"));
    // The preview refresh re-arms itself with the interval it holds.
    const auto nLongRefreshes = [this] {
        // The callback is invoked directly with the helper, as its timer would, and re-arms with
        // the interval then held.
        CZQHelperImp::m_PreviewDataRefreshCB(Helper());
        return LogCount("Set Timer interval : 7200000");
    };
    // 1800000 is below the held 3600000 and empty params carry no interval, so both leave 3600000.
    // 7200000 is larger, so the next refresh uses it.
    Call(R"({"func": "setRefreshInterval", "params": {"interval": 1800000}})");
    Call(R"({"func": "setRefreshInterval", "params": {}})");
    EXPECT_EQ(nLongRefreshes(), 0);
    EXPECT_TRUE(LogContains("Set Timer interval : 3600000"));
    Call(R"({"func": "setRefreshInterval", "params": {"interval": 7200000}})");
    EXPECT_EQ(nLongRefreshes(), 1);
}

TEST_F(ZQHelperImpTest, ListOfEachSourceKind)
{
    const struct {
        const char* name;
        Json::Value profile;
        const char* list;
        const char* log;
    } cases[] = {
        {"RF in the US: numbers, none empty", ZQProfile("US", "", 0, "ANT"), R"(["4-1", "7-1", "9-1"])",
         "connectionType[RF]"},
        {"RF elsewhere: programme source ids", ZQProfile("DE", "", 0, "ANT"), "[1001, 1002, 1002]",
         "Failed to get channel info = "},
        {"MBR in the US: numbers as they are", ZQProfile("US", "", 1, "X"), R"(["4-1", "", "7-1", "9-1"])",
         "connectionType[MBR]"},
        {"MBR elsewhere", ZQProfile("DE", "MBR", 1, "X"), "[1001, 1002, 1002]", "connectionType[MBR]"},
        {"MVPD outside the US: nothing", ZQProfile("DE", "IP", 0, "X"), "[]", "MVPD Setting, But Country is NOT US!!"},
        {"no source the helper knows", ZQProfile("US", "", 2, "ANT"), "[]", "connectionType[NONE]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.profile);
        EXPECT_EQ(ChList(), ParseJson(c.list));
        EXPECT_TRUE(LogContains(c.log));
    }

    // The MBR list elsewhere maps programme source ids to channel numbers.
    Start(ZQProfile("DE", "", 1, "X"));
    // 1002 occurs twice and maps to "9-1". An id not in the list gives chNum -1 and stat false.
    EXPECT_EQ(ChannelNumber(1001), ParseJson(R"({"chNum": "4-1", "stat": true})"));
    EXPECT_EQ(ChannelNumber(1002), ParseJson(R"({"chNum": "9-1", "stat": true})"));
    EXPECT_EQ(ChannelNumber(7), ParseJson(R"({"chNum": -1, "stat": false})"));
}

TEST_F(ZQHelperImpTest, ChannelSearchRebuildsTheList)
{
    Start(ZQProfile("US", "", 0, "ANT"));
    ASSERT_EQ(ChList().size(), 3u);
    Json::Value fewer = ZQProfile("US", "", 0, "ANT");
    fewer["content_server_client"]["remote_content_mso"]["tunable_channel_list"] =
        ParseJson(R"({"channel_array": [{"str_channel_number": "2-1"}]})");
    // Merge changes the tunable list under the helper, but the list it returns stays the one built
    // at Start.
    Merge(fewer);
    EXPECT_EQ(ChList().size(), 3u);  // cached

    veltemu::FinishChannelSearch();
    // The search-done notification is handled asynchronously, so the test waits for it before
    // reading the rebuilt list.
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(ChList(), ParseJson(R"(["2-1"])"));
    EXPECT_TRUE(LogContains("SIGNAL_SEARCH_CHANNEL_DONE Event!!!"));
}

TEST_F(ZQHelperImpTest, SettingChangesRebuildOnceAfterTheLast)
{
    Start(ZQProfile("US", "", 0, "ANT"));
    ASSERT_EQ(ChList(), ParseJson(R"(["4-1", "7-1", "9-1"])"));

    // The operator configuration turns to a remote-controlled box; three
    // quick changes of its key restart the quiet period each time.
    Merge(ZQProfile("US", "", 1, "X"));
    for (const char* value : {"A", "B", "C"}) {
        Merge(ParseJson(std::string(R"({"settings": {"db/mw/mso_config": ")") + value + "\"}}"));
        ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    }
    EXPECT_EQ(LogCount("m_ResetCachedataCB("), 0);  // pending
    EXPECT_EQ(ChList(), ParseJson(R"(["4-1", "7-1", "9-1"])"));  // not rebuilt yet
    // Each of the three changes set a new timer and none has fired, so the list is still the
    // aerial one.
    EXPECT_EQ(LogCount("Set new Timer, m_nTimerIdResetCacheData("), 3);

    // Up to 30 s for the single rebuild. The list then has the MBR form, which keeps the empty
    // channel number.
    ASSERT_TRUE(velttest::WaitFor([this] { return LogCount("m_ResetCachedataCB(") == 1; }, 30000));
    EXPECT_EQ(ChList(), ParseJson(R"(["4-1", "", "7-1", "9-1"])"));
    EXPECT_EQ(LogCount("m_ResetCachedataCB("), 1);
}

TEST_F(ZQHelperImpTest, OperatorBoxListArrivesLater)
{
    std::string error;
    // Started before Start so the helper's first channel-list request finds the box.
    ASSERT_TRUE(veltemu::StartOperatorBox(&error)) << error;
    Json::Value profile = ZQProfile("US", "IP", 1, "X");
    profile["operator_box"]["routes"] = ParseJson(R"([
        {"method": "GET", "path": "/api/v1/info/getChannels", "body": {"channels": ["502", "504", 7, "506"]}}])");
    Start(profile);
    // The first answer may come before the box's; the list follows.
    ASSERT_TRUE(velttest::WaitFor([this] { return ChList() == ParseJson(R"(["502", "504", "506"])"); }));
    EXPECT_EQ(veltemu::OperatorBox().Requests().back().uri, "/api/v1/info/getChannels");
    // Every poll of the empty list asked the box again; all those answers
    // come in before the box turns to garbage, or a good one still on its way
    // would fill the list again at the end.
    ASSERT_TRUE(velttest::WaitFor([this] {
        return LogCount("CZQHelperImp::m_MVPDChannelListCallback(), rsp_data") >=
               LogCount("IPTV : Get Channel List!! Start");
    }));

    // A reply that is not the box's list leaves the list as it was.
    CZQHelperImp::m_MVPDChannelListCallback("not json");
    CZQHelperImp::m_MVPDChannelListCallback(R"({"rsp": {"data": "down"}})");
    EXPECT_EQ(ChList(), ParseJson(R"(["502", "504", "506"])"));
    EXPECT_TRUE(LogContains("Failed to get Server Data!!!!!!!!!!!!! - [rsp]"));
    EXPECT_TRUE(LogContains("Failed to get Server Data!!!!!!!!!!!!! - [rsp][data]"));

    // A box that answers garbage gives an empty list, and the next request asks again.
    Merge(ParseJson(R"({"operator_box": {"routes": [
        {"method": "GET", "path": "/api/v1/info/getChannels", "raw": "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nnope!"}]}})"));
    // Cleared so the wait below sees only failures from the re-initialisation.
    veltemu::ClearRecentLog();
    Helper()->InitializeZQHelper();
    EXPECT_TRUE(velttest::WaitFor(
        [this] { return LogContains("Failed to get Server Data!!!!!!!!!!!!! - [rsp][data]"); }));
    // Garbage from the box leaves the list empty.
    EXPECT_EQ(ChList(), ParseJson("[]"));
    veltemu::StopOperatorBox();
}

}  // namespace
