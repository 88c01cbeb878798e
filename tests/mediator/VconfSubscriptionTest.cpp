/*
 * Checks how the vconf mediator maps subscribers, identified only by pointer, onto the store's
 * per-key change registration. The results are read from the "registrations" observation: a
 * registered flag plus notify and ignore call counts. Helpers read that observation per key and
 * issue typed writes through CallVconfAPI, returning only "rsp". Subscriptions persist in the
 * process-wide singleton, so each test uses fresh keys and unsubscribes what it subscribed. The
 * last test follows writes and a profile merge through to VconfCallback events raised on another
 * thread.
 */
#include <gtest/gtest.h>

#include <VELTVconfMediator.h>
#include <VirtualTV.h>

#include <sys/syscall.h>
#include <unistd.h>

#include "TvTestSupport.h"

namespace {

// Subscriptions live in the singleton for the whole process; each test uses keys of its own.
class VconfSubscriptionTest : public velttest::TvTest {
protected:
    CVELTVconfMediator* Mediator() { return CVELTVconfMediator::GetInstance(); }

    Json::Value Registrations(const std::string& key) { return Observe("registrations")[key]; }

    bool Registered(const std::string& key) { return Registrations(key)["registered"].asBool(); }

    // Builds the request as Json rather than text so a value keeps its JSON type, e.g. 0.5 stays
    // real and true stays boolean.
    Json::Value Set(const std::string& func, const std::string& key, const Json::Value& value)
    {
        action act;
        act.jsonRequest["func"] = func;
        act.jsonRequest["params"]["key"] = key;
        act.jsonRequest["params"]["value"] = value;
        return Mediator()->CallVconfAPI(act)["rsp"];
    }

    int a = 0, b = 0;  // their addresses identify two subscribers
};

TEST_F(VconfSubscriptionTest, TwoSubscribersShareOneRegistrationUntilTheLastLeaves)
{
    const std::string key = "sub/two";
    // Each subscription asks the store to register again, so two subscribers give notify_calls 2
    // although the key is registered once.
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged(key, &a), 0);
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged(key, &b), 0);
    EXPECT_EQ(Registrations(key)["notify_calls"], 2);

    // Removing the first of two subscribers answers -1 and keeps the store registration, with no
    // ignore call made yet.
    EXPECT_EQ(Mediator()->m_UnsubscribeKeyChanged(key, &a), -1);
    EXPECT_TRUE(Registered(key));
    EXPECT_EQ(Registrations(key)["ignore_calls"], 0);

    // Only the last subscriber's removal calls the store's ignore function, whose 0 is returned.
    EXPECT_EQ(Mediator()->m_UnsubscribeKeyChanged(key, &b), 0);
    EXPECT_FALSE(Registered(key));
    EXPECT_EQ(Registrations(key)["ignore_calls"], 1);
    EXPECT_TRUE(LogContains("vconf_ignore_key_changed(sub/two) ret = 0"));
}

TEST_F(VconfSubscriptionTest, SubscribingTwiceKeepsOneEntryButRegistersAgain)
{
    const std::string key = "sub/twice";
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged(key, &a), 0);
    // The repeat is logged and answered 0, yet the store is still asked to register a second time.
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged(key, &a), 0);
    EXPECT_TRUE(LogContains("Already subscribed"));
    EXPECT_EQ(Registrations(key)["notify_calls"], 2);

    // One entry: a single unsubscription releases the store registration.
    EXPECT_EQ(Mediator()->m_UnsubscribeKeyChanged(key, &a), 0);
    EXPECT_FALSE(Registered(key));
}

TEST_F(VconfSubscriptionTest, UnsubscribingAStrangerWithdrawsTheRegistrationWhenNobodyIsLeft)
{
    const std::string key = "sub/stranger";
    // No subscription at all: the store answers for itself.
    EXPECT_EQ(Mediator()->m_UnsubscribeKeyChanged(key, &a), -1);
    EXPECT_EQ(Registrations(key)["ignore_calls"], 1);
}

TEST_F(VconfSubscriptionTest, StoreRegistrationFailurePassesThrough)
{
    Merge(velttest::ParseJson(R"({"failures": {"vconf_notify_key_changed": -3}})"));
    // The store's -3 is returned as is, but the subscriber is still recorded, which is why the
    // repeat below takes the duplicate path.
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged("sub/fail", &a), -3);
    // The duplicate rule still answers 0, whatever the store said.
    EXPECT_EQ(Mediator()->m_SubscribeKeyChanged("sub/fail", &a), 0);
    // Setting the failure to null clears it before the cleanup unsubscription.
    Merge(velttest::ParseJson(R"({"failures": {"vconf_notify_key_changed": null}})"));
    Mediator()->m_UnsubscribeKeyChanged("sub/fail", &a);
}

TEST_F(VconfSubscriptionTest, ChangesArriveAsEventsOnTheNotificationThread)
{
    velttest::EventCollector events;
    const struct {
        const char* key;
        const char* func;
        Json::Value value;
        Json::Value reported;
    } cases[] = {
        {"sub/ev/int", "vconf_set_int", 42, 42},
        {"sub/ev/bool", "vconf_set_bool", true, 1},  // a boolean change is reported as 1
        {"sub/ev/dbl", "vconf_set_dbl", 0.5, 0.5},
        {"sub/ev/str", "vconf_set_str", "fr_FR", "fr_FR"},
    };
    // Counts VconfCallback events so far, so each wait looks for exactly one more event than the
    // previous case produced.
    size_t expected = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(Mediator()->m_SubscribeKeyChanged(c.key, &a), 0);
        EXPECT_EQ(Set(c.func, c.key, c.value), "success");
        ++expected;
        ASSERT_TRUE(events.WaitForCount("VconfCallback", expected)) << c.key;
        const Json::Value event = events.Events().back();
        EXPECT_EQ(event["id"], "VconfCallback");
        EXPECT_EQ(event["rsp"]["stat"], "ok");
        EXPECT_EQ(event["rsp"]["key"], c.key);
        // Value and JSON type are both compared: bool true must arrive as the integer 1, and 42
        // must not arrive as a real.
        EXPECT_EQ(event["rsp"]["return"], c.reported) << c.key;
        EXPECT_EQ(event["rsp"]["return"].type(), c.reported.type()) << c.key;
        Mediator()->m_UnsubscribeKeyChanged(c.key, &a);
    }
    // The callback logs its thread id; this test thread's id must not appear, showing the callback
    // ran elsewhere.
    const std::string myThread = "m_VconfCB std thread id: " + std::to_string(syscall(SYS_gettid));
    EXPECT_TRUE(LogContains("m_VconfCB std thread id: "));
    EXPECT_FALSE(LogContains(myThread));
    EXPECT_TRUE(LogContains("strResponse = "));

    // A profile merge is a change like any other.
    ASSERT_EQ(Mediator()->m_SubscribeKeyChanged("sub/ev/merge", &a), 0);
    // Merging the profile changes the subscribed key just as a set call would, and must raise one
    // more event.
    Merge(velttest::ParseJson(R"({"settings": {"sub/ev/merge": "merged"}})"));
    ASSERT_TRUE(events.WaitForCount("VconfCallback", expected + 1));
    EXPECT_EQ(events.Events().back()["rsp"]["return"], "merged");
    Mediator()->m_UnsubscribeKeyChanged("sub/ev/merge", &a);

    // After the last unsubscription nothing more arrives.
    EXPECT_EQ(Set("vconf_set_str", "sub/ev/merge", "again"), "success");
    // Waiting for the notification queue to drain before counting makes the absence of a further
    // event a real result rather than a race.
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(events.Count("VconfCallback"), expected + 1);
}

}  // namespace
