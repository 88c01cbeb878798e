/*
 * Exercises the util mediator singleton through CallUtilAPI: its request dispatch and error
 * answers, how it reads the version file with a fallback, its subscriptions to the language
 * setting, and its GLib timer callback. Each request is wrapped in an action and sent to the
 * singleton. Subscription effects are read back from the emulator's "registrations" record for the
 * language key, and callbacks arrive as events in an EventCollector. The timer tests put records
 * straight into the mediator's m_vTimerList and turn the default main context on the test thread
 * until the callback has run.
 */
#include <gtest/gtest.h>

#include <VELTUtilMediator.h>
#include <VirtualTV.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "TvTestSupport.h"

namespace {

// The settings key the mediator subscribes to; Registration() reads the emulator's record under
// this same key.
const char kLanguageKey[] = "db/menu_widget/language";

// Subscriptions and timers live in the singleton for the whole process; each
// test leaves both lists as it found them.
class UtilMediatorTest : public velttest::TvTest {
protected:
    CVELTUtilMediator* Mediator() { return CVELTUtilMediator::GetInstance(); }

    // Only jsonRequest is filled in, so every other field of the action keeps its default.
    Json::Value Call(const Json::Value& request)
    {
        action act;
        act.jsonRequest = request;
        return Mediator()->CallUtilAPI(act);
    }

    void WriteVersionFile(const std::string& text)
    {
        const std::filesystem::path path = Root() + "/opt/usr/apps/dornapps/qix_root/Velt.xml";
        // ofstream does not create missing parent directories, so they are made first.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the next Call reads it.
        std::ofstream(path) << text;
    }

    Json::Value Registration() { return Observe("registrations")[kLanguageKey]; }

    // Only the addresses are passed to the mediator; the values are never read.
    int a = 0, b = 0;  // their addresses identify two subscribers
};

TEST_F(UtilMediatorTest, AnswersEachOperation)
{
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"({"func": "onLanguageChangeListener"})", R"({"req": "onLanguageChangeListener", "rsp": 1})"},
        {R"({"func": "UnregistOnLanguageChangeListener"})", R"({"req": "UnregistOnLanguageChangeListener", "rsp": 1})"},
        {R"({"func": "setTimer", "params": {"delay": 5}})", "null"},
        {R"({"func": "stopTimer"})", "null"},
        {R"({"func": "pauseTimer"})", "null"},
        {R"({"func": "noSuchOperation"})", "null"},
        {R"({"func": 3})", R"({"rsp": "func error"})"},
        {R"({})", R"({"rsp": "func error"})"},
        {R"([1, 2])", R"({"rsp": "func error"})"},
        // The built-in profile's version file says 3.2.1.
        {R"({"func": "getVELTVersion", "id": 7})", R"({"req": "getVELTVersion", "rsp": "3.2.1", "id": 7})"},
        {R"({"func": "getVELTVersion"})", R"({"req": "getVELTVersion", "rsp": "3.2.1", "id": null})"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the request text, since one loop covers all eleven cases.
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Call(velttest::ParseJson(c.request)), velttest::ParseJson(c.answer));
    }
    // Counted over the whole table, so a new case that reaches an unsupported path changes this
    // number.
    EXPECT_EQ(LogCount("NOT SUPPORT"), 3);
}

TEST_F(UtilMediatorTest, ReadsTheVersionFileOrFallsBack)
{
    const struct {
        const char* file;  // nullptr: no file
        const char* version;
        const char* logged;
    } cases[] = {
        {"<Emp><Version>2.31.4</Version></Emp>", "2.31.4", "strVersion = 2.31.4"},
        {nullptr, "1.00", "XML LoadFile Fail!"},
        {"<Emp><Version>2.3", "1.00", "XML LoadFile Fail!"},
        {"<Other><Version>2.3</Version></Other>", "1.00", "get XML Emp node Fail!"},
        {"<Emp><Name>x</Name></Emp>", "1.00", "get XML Version node Fail!"},
        {"<Emp><Version></Version></Emp>", "1.00", "get XML pVerText Fail!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        // Runs before each case so a file left by the previous case cannot leak into the no-file
        // case; removing a missing path just returns false.
        std::filesystem::remove(Root() + "/opt/usr/apps/dornapps/qix_root/Velt.xml");
        // Clears the log so LogContains sees only this case's messages.
        veltemu::ClearRecentLog();
        if (c.file != nullptr) {
            WriteVersionFile(c.file);
        }
        // Every failure path answers the same "1.00"; only the logged message tells the cases
        // apart.
        EXPECT_EQ(Call(velttest::ParseJson(R"({"func": "getVELTVersion"})"))["rsp"], c.version);
        EXPECT_TRUE(LogContains(c.logged));
    }
}

TEST_F(UtilMediatorTest, SubscribingTwiceRegistersTwiceAndKeepsOneEntry)
{
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged(&a), 0);
    // The second call still returns 0 and asks the store to register again, so notify_calls
    // reaches 2, but the list keeps one entry for &a.
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged(&a), 0);
    EXPECT_TRUE(LogContains("Already subscribed"));
    EXPECT_EQ(Registration()["notify_calls"], 2);

    // One entry: a single unsubscription withdraws the registration.
    EXPECT_EQ(Mediator()->m_UnsubscribeKeyChanged(&a), 0);
    // A single unsubscription leaves the list empty, and that withdraws the store registration.
    EXPECT_FALSE(Registration()["registered"].asBool());
}

TEST_F(UtilMediatorTest, LeavingSubscriberDoesNotSilenceTheOthers)
{
    // Created before the subscriptions so it catches the callback sent by the Merge below.
    velttest::EventCollector events;
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged(&a), 0);
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged(&b), 0);
    EXPECT_EQ(Mediator()->m_UnsubscribeKeyChanged(&a), 0);
    EXPECT_TRUE(Registration()["registered"].asBool());
    // While b is still subscribed, a leaving must not withdraw the store registration, so
    // ignore_calls stays 0.
    EXPECT_EQ(Registration()["ignore_calls"], 0);

    Merge(velttest::ParseJson(R"({"settings": {"db/menu_widget/language": "de_DE"}})"));
    ASSERT_TRUE(events.WaitForCount("UTILCallback", 1));

    EXPECT_EQ(Mediator()->m_UnsubscribeKeyChanged(&b), 0);
    EXPECT_FALSE(Registration()["registered"].asBool());
    // Only the last subscriber leaving withdraws the registration, which is the first ignore call.
    EXPECT_EQ(Registration()["ignore_calls"], 1);
}

TEST_F(UtilMediatorTest, LanguageChangeComesBackWithTheStoredLanguage)
{
    velttest::EventCollector events;
    ASSERT_EQ(Mediator()->m_SubscribeKeyChanged(&a), 0);

    Merge(velttest::ParseJson(R"({"settings": {"db/menu_widget/language": "fr_FR"}})"));
    ASSERT_TRUE(events.WaitForCount("UTILCallback", 1));
    // The store has no language string to give: the event says -1.
    Merge(velttest::ParseJson(R"({"failures": {"vconf_get_str": -1},
                                  "settings": {"db/menu_widget/language": "es_ES"}})"));
    ASSERT_TRUE(events.WaitForCount("UTILCallback", 2));
    // Unsubscribed before the checks, so a failing EXPECT below still leaves the singleton's list
    // empty for later tests.
    Mediator()->m_UnsubscribeKeyChanged(&a);

    std::vector<Json::Value> got;
    // The collector may hold other events, so only the language callbacks are kept, in arrival
    // order.
    for (const Json::Value& event : events.Events()) {
        if (event["id"] == "UTILCallback") {
            got.push_back(event);
        }
    }
    EXPECT_EQ(got[0], velttest::ParseJson(R"({"id": "UTILCallback", "rsp": {"stat": "ok", "return": "fr_FR",
        "key": "db/menu_widget/language", "req": "onLanguageChangeListener"}})"));
    // The injected vconf_get_str failure comes back as the number -1 in "return", not as a string.
    EXPECT_EQ(got[1]["rsp"]["return"], -1);
    EXPECT_TRUE(LogContains("strResponse = "));
}

// Timers run on the default main context, dispatched here on the test's thread.
class UtilTimerTest : public UtilMediatorTest {
protected:
    TIMER_DATA* Arm(int nTimerID, int eType)
    {
        // The handle field is set from g_timeout_add after construction, and before the push_back,
        // so the listed copy carries the same handle; the heap record is the callback's user data.
        TIMER_DATA* pData = new TIMER_DATA{nTimerID, eType, 1, 0};
        pData->hdl = g_timeout_add(1, CVELTUtilMediator::m_TimerCB, pData);
        Mediator()->m_vTimerList.push_back(*pData);
        return pData;
    }

    bool Listed(int nTimerID)
    {
        for (const TIMER_DATA& data : Mediator()->m_vTimerList) {
            if (data.nTimerID == nTimerID) {
                return true;
            }
        }
        return false;
    }

    // Dispatches until cond holds; false when the generous bound passes first.
    static bool IterateUntil(const std::function<bool()>& cond)
    {
        // Set by the guard timer; the loop reads it to stop waiting.
        bool bExpired = false;
        auto expire = [](gpointer expired) -> gboolean {
            *static_cast<bool*>(expired) = true;
            return G_SOURCE_REMOVE;
        };
        // g_main_context_iteration blocks until some source is ready, so this 10 s guard makes
        // sure the loop wakes up even if the condition never holds.
        const guint guard = g_timeout_add(10000, expire, &bExpired);
        while (!cond() && !bExpired) {
            g_main_context_iteration(nullptr, TRUE);
        }
        if (!bExpired) {
            // Removed when the condition won, so the guard can never fire later and write into
            // this function's dead stack frame.
            g_source_remove(guard);
        }
        // Evaluated again so a condition met on the same iteration as the expiry still counts as
        // success.
        return cond();
    }

    velttest::EventCollector events;
};

TEST_F(UtilTimerTest, OneShotFiresOnceAndRemovesItself)
{
    // The handle is copied now because the mediator frees the record when the one-shot timer
    // fires.
    const guint hdl = Arm(101, 1)->hdl;  // released by the mediator when it fires
    ASSERT_TRUE(IterateUntil([&] { return events.Count("TimerCallback") == 1; }));

    EXPECT_EQ(events.Events().back(), velttest::ParseJson(R"({"id": "TimerCallback",
        "rsp": {"req": "setTimer", "timerID": 101, "type": 1, "delay": 1}})"));
    EXPECT_FALSE(Listed(101));
    // The source is gone from the context, so the callback ended it rather than asking to be run
    // again.
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, hdl), nullptr);
    EXPECT_TRUE(LogContains("m_vTimerList.erase(iter) : 101"));
}

TEST_F(UtilTimerTest, RepeatingTimerStaysUntilItsOwnerRemovesIt)
{
    TIMER_DATA* pData = Arm(102, 0);
    // At least three firings show the type-0 timer keeps being called.
    ASSERT_TRUE(IterateUntil([&] { return events.Count("TimerCallback") >= 3; }));
    for (const Json::Value& event : events.Events()) {
        EXPECT_EQ(event["rsp"]["timerID"], 102);
        EXPECT_EQ(event["rsp"]["type"], 0);
    }
    EXPECT_TRUE(Listed(102));
    EXPECT_NE(g_main_context_find_source_by_id(nullptr, pData->hdl), nullptr);

    // The GLib source is removed first, so the callback cannot run with pData after the delete
    // below.
    g_source_remove(pData->hdl);
    EXPECT_TRUE(Mediator()->m_ClearTimerData(102));
    EXPECT_FALSE(Listed(102));
    delete pData;

    // Unknown ids and a missing record are harmless.
    EXPECT_TRUE(Mediator()->m_ClearTimerData(102));
    // Called directly with no record, the callback returns 1 instead of failing.
    EXPECT_EQ(CVELTUtilMediator::m_TimerCB(nullptr), 1);
}

}  // namespace
