// Settings store (vconf): typed values, registrations and notifications.
#include "TvTestSupport.h"

#include <VirtualTV.h>
#include <vconf.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One notification as the recorder saw it; the value is read from the keynode during the callback
// and copied into JSON, so later checks never touch the node, and thread lets a test check that
// delivery happened off the test thread.
struct Delivery {
    std::string key;
    int type;
    Json::Value value;
    std::thread::id thread;
};

// Collects the notifications handed to it as user data.
class Recorder {
public:
    // Static trampoline that matches vconf_callback_fn, so it can be registered; the userData
    // given at registration must be the Recorder that collects the deliveries.
    static void Callback(keynode_t* node, void* userData)
    {
        static_cast<Recorder*>(userData)->Add(node);
    }

    // Returns a copy taken under the lock, so the test can inspect it while the notification
    // thread may still be appending.
    std::vector<Delivery> Deliveries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries;
    }

private:
    // The name, type and value are read before the lock is taken, and the lock guards only the
    // push; any type outside the four handled cases leaves value as JSON null.
    void Add(keynode_t* node)
    {
        Delivery d{vconf_keynode_get_name(node), vconf_keynode_get_type(node), Json::Value(),
                   std::this_thread::get_id()};
        switch (d.type) {
        case VCONF_TYPE_INT: d.value = vconf_keynode_get_int(node); break;
        // The int from the keynode becomes a real bool here, so a delivery compares equal to a
        // JSON boolean rather than to a number.
        case VCONF_TYPE_BOOL: d.value = vconf_keynode_get_bool(node) != 0; break;
        case VCONF_TYPE_DOUBLE: d.value = vconf_keynode_get_dbl(node); break;
        case VCONF_TYPE_STRING: d.value = vconf_keynode_get_str(node); break;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveries.push_back(d);
    }

    std::mutex m_mutex;
    std::vector<Delivery> m_deliveries;
};

// Registrations outlive tests (they belong to the library's singletons), so
// each test removes its own and lets pending deliveries finish.
class ScopedRegistration {
public:
    // EXPECT rather than ASSERT, because a constructor cannot return early from the test; a failed
    // registration is reported and the destructor still runs.
    ScopedRegistration(const char* key, vconf_callback_fn cb, void* userData) : m_key(key), m_cb(cb)
    {
        EXPECT_EQ(vconf_notify_key_changed(key, cb, userData), VCONF_OK);
    }
    // Each test declares this after its Recorder, so it is destroyed first: it unregisters, then
    // waits up to 10000 ms for queued deliveries, so no callback reaches a Recorder that is
    // already gone. The wait's result is not checked.
    ~ScopedRegistration()
    {
        vconf_ignore_key_changed(m_key.c_str(), m_cb);
        veltemu::WaitNotificationsIdle(10000);
    }

private:
    // Held as a copy, so the destructor does not depend on the caller's buffer.
    std::string m_key;
    vconf_callback_fn m_cb;
};

class SettingsStoreTest : public velttest::TvTest {};

TEST_F(SettingsStoreTest, TypedValuesComeBackWithTheirTypes)
{
    char* language = vconf_get_str("db/menu_widget/language");
    ASSERT_NE(language, nullptr);
    EXPECT_STREQ(language, "en_US");
    free(language);

    ASSERT_EQ(vconf_set_int("db/t/int", 42), VCONF_OK);
    ASSERT_EQ(vconf_set_bool("db/t/bool", 7), VCONF_OK);
    ASSERT_EQ(vconf_set_dbl("db/t/dbl", 2.5), VCONF_OK);
    ASSERT_EQ(vconf_set_str("db/t/str", "text"), VCONF_OK);
    int i = 0;
    int b = 0;
    double d = 0;
    EXPECT_EQ(vconf_get_int("db/t/int", &i), VCONF_OK);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(vconf_get_bool("db/t/bool", &b), VCONF_OK);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(vconf_get_dbl("db/t/dbl", &d), VCONF_OK);
    EXPECT_EQ(d, 2.5);
    char* s = vconf_get_str("db/t/str");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "text");
    free(s);

    // The TV's own view of the store keeps each value with the JSON type of the setter that wrote
    // it.
    Json::Value settings = Observe("settings");
    EXPECT_EQ(settings["db/t/int"].type(), Json::intValue);
    EXPECT_EQ(settings["db/t/bool"].type(), Json::booleanValue);
    EXPECT_EQ(settings["db/t/dbl"].type(), Json::realValue);
    EXPECT_EQ(settings["db/t/str"].type(), Json::stringValue);
}

TEST_F(SettingsStoreTest, WrongTypeAndMissingKeysFail)
{
    ASSERT_EQ(vconf_set_int("db/t/int", 1), VCONF_OK);
    int i = 0;
    double d = 0;
    // The bool getter also takes an int pointer, yet it still refuses a key stored as int: the
    // stored type must match the getter exactly.
    EXPECT_EQ(vconf_get_bool("db/t/int", &i), VCONF_ERROR);
    EXPECT_EQ(vconf_get_dbl("db/t/int", &d), VCONF_ERROR);
    EXPECT_EQ(vconf_get_str("db/t/int"), nullptr);
    EXPECT_EQ(vconf_get_int("db/t/none", &i), VCONF_ERROR);
    EXPECT_EQ(vconf_get_str("db/t/none"), nullptr);
    // A null key fails like a missing one rather than crashing.
    EXPECT_EQ(vconf_get_int(nullptr, &i), VCONF_ERROR);

    // A set replaces the type.
    ASSERT_EQ(vconf_set_str("db/t/int", "now a string"), VCONF_OK);
    // Once the set replaces the type, the old int getter fails on the same key.
    EXPECT_EQ(vconf_get_int("db/t/int", &i), VCONF_ERROR);
    char* s = vconf_get_str("db/t/int");
    EXPECT_STREQ(s, "now a string");
    free(s);
}

TEST_F(SettingsStoreTest, NotificationsArriveInOrderOnTheNotificationThread)
{
    Recorder recorder;
    ScopedRegistration reg("db/t/n", &Recorder::Callback, &recorder);
    // Three int writes and then a string write on one key; the recorder must see four deliveries,
    // in write order and with each one's own type.
    for (int v = 1; v <= 3; ++v) {
        ASSERT_EQ(vconf_set_int("db/t/n", v), VCONF_OK);
    }
    ASSERT_EQ(vconf_set_str("db/t/n", "four"), VCONF_OK);
    // Without draining the notification queue, the size check below would race the notification
    // thread.
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));

    std::vector<Delivery> seen = recorder.Deliveries();
    ASSERT_EQ(seen.size(), 4u);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(seen[v].key, "db/t/n");
        EXPECT_EQ(seen[v].type, VCONF_TYPE_INT);
        EXPECT_EQ(seen[v].value, v + 1);  // each node is a snapshot of its own write
        // Delivery never runs inside vconf_set_int on the calling thread; it always comes from the
        // notification thread.
        EXPECT_NE(seen[v].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(seen[3].type, VCONF_TYPE_STRING);
    EXPECT_EQ(seen[3].value, "four");
}

TEST_F(SettingsStoreTest, RegisteringThePairAgainKeepsOneWithTheNewestData)
{
    Recorder first;
    Recorder second;
    // first is registered by hand; registering the same key and callback again with second keeps a
    // single entry carrying second's data, so only second is notified, and the scoped destructor
    // removes that one shared entry.
    ASSERT_EQ(vconf_notify_key_changed("db/t/dup", &Recorder::Callback, &first), VCONF_OK);
    ScopedRegistration reg("db/t/dup", &Recorder::Callback, &second);

    Json::Value regs = Observe("registrations")["db/t/dup"];
    EXPECT_EQ(regs["callbacks"].size(), 1u);
    // Both notify calls are counted, although only one callback is kept.
    EXPECT_EQ(regs["notify_calls"], 2);

    ASSERT_EQ(vconf_set_int("db/t/dup", 1), VCONF_OK);
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_TRUE(first.Deliveries().empty());
    EXPECT_EQ(second.Deliveries().size(), 1u);
}

TEST_F(SettingsStoreTest, IgnoreRemovesTheRegistration)
{
    Recorder recorder;
    ASSERT_EQ(vconf_notify_key_changed("db/t/ign", &Recorder::Callback, &recorder), VCONF_OK);
    EXPECT_EQ(vconf_ignore_key_changed("db/t/ign", &Recorder::Callback), VCONF_OK);
    EXPECT_EQ(vconf_ignore_key_changed("db/t/ign", &Recorder::Callback), VCONF_ERROR);
    EXPECT_EQ(vconf_ignore_key_changed("db/t/never", &Recorder::Callback), VCONF_ERROR);

    ASSERT_EQ(vconf_set_int("db/t/ign", 1), VCONF_OK);
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_TRUE(recorder.Deliveries().empty());
    Json::Value regs = Observe("registrations")["db/t/ign"];
    EXPECT_EQ(regs["callbacks"].size(), 0u);
    EXPECT_FALSE(regs["registered"].asBool());
    EXPECT_EQ(regs["ignore_calls"], 2);
}

// A notification queued for a registration that is gone by delivery time is dropped.
TEST_F(SettingsStoreTest, RegistrationRemovedBeforeDeliveryIsSkipped)
{
    // These are statics because Blocker::Callback is a plain function pointer and cannot capture;
    // the 10-second cap keeps a failing test from holding the notification thread forever.
    static std::mutex gate;
    static std::condition_variable cond;
    static bool open = false;
    struct Blocker {
        static void Callback(keynode_t*, void*)
        {
            std::unique_lock<std::mutex> lock(gate);
            cond.wait_for(lock, std::chrono::seconds(10), [] { return open; });
        }
    };
    open = false;  // static: closed again when the test repeats
    Recorder recorder;
    ScopedRegistration blocking("db/t/slow", &Blocker::Callback, nullptr);
    ASSERT_EQ(vconf_notify_key_changed("db/t/late", &Recorder::Callback, &recorder), VCONF_OK);

    ASSERT_EQ(vconf_set_int("db/t/slow", 1), VCONF_OK);  // holds the notification thread
    ASSERT_EQ(vconf_set_int("db/t/late", 1), VCONF_OK);  // queued behind it
    // The delivery for db/t/late is already queued, so the notification thread has to check the
    // registration again at delivery time.
    ASSERT_EQ(vconf_ignore_key_changed("db/t/late", &Recorder::Callback), VCONF_OK);
    {
        // Setting open under the gate mutex means the waiting predicate cannot miss the change
        // before notify_all.
        std::lock_guard<std::mutex> lock(gate);
        open = true;
    }
    cond.notify_all();
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_TRUE(recorder.Deliveries().empty());
}

// Callbacks run with no store lock held: they may set keys and deregister.
TEST_F(SettingsStoreTest, CallbackMayUseTheStore)
{
    struct Reentrant {
        static void Callback(keynode_t* node, void*)
        {
            // 4 * 10 writes 40; no callback is registered for the echo key, so this write triggers
            // nothing further. The ignore removes this same callback from inside its own delivery.
            vconf_set_int("db/t/echo", vconf_keynode_get_int(node) * 10);
            vconf_ignore_key_changed("db/t/src", &Reentrant::Callback);
        }
    };
    // Its destructor later ignores a pair the callback has already removed; that result is not
    // checked.
    ScopedRegistration reg("db/t/src", &Reentrant::Callback, nullptr);
    ASSERT_EQ(vconf_set_int("db/t/src", 4), VCONF_OK);
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    int echo = 0;
    EXPECT_EQ(vconf_get_int("db/t/echo", &echo), VCONF_OK);
    EXPECT_EQ(echo, 40);
    EXPECT_EQ(Observe("registrations")["db/t/src"]["callbacks"].size(), 0u);
}

TEST_F(SettingsStoreTest, MergeNotifiesChangedKeysAndNullDeletes)
{
    // Loaded before any registration exists, so these initial values produce no deliveries.
    LoadProfile(velttest::ParseJson(
        R"({"settings": {"db/t/a": 1, "db/t/b": "same", "db/t/c": true}})"));
    Recorder recorder;
    ScopedRegistration a("db/t/a", &Recorder::Callback, &recorder);
    ScopedRegistration b("db/t/b", &Recorder::Callback, &recorder);
    ScopedRegistration c("db/t/c", &Recorder::Callback, &recorder);

    // a changes from int to double and is delivered with its new type; b keeps the same string, so
    // nothing is sent; c is deleted by null, which also sends nothing, so exactly one delivery
    // arrives.
    Merge(velttest::ParseJson(R"({"settings": {"db/t/a": 2.5, "db/t/b": "same", "db/t/c": null}})"));
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));

    std::vector<Delivery> seen = recorder.Deliveries();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].key, "db/t/a");
    EXPECT_EQ(seen[0].type, VCONF_TYPE_DOUBLE);
    EXPECT_EQ(seen[0].value, 2.5);
    int value = 0;
    EXPECT_EQ(vconf_get_bool("db/t/c", &value), VCONF_ERROR);
    EXPECT_FALSE(Observe("settings").isMember("db/t/c"));
    EXPECT_TRUE(Observe("settings_writes").empty());  // merges are not the library's writes
}

TEST_F(SettingsStoreTest, ResetAndLoadRestoreQuietlyAndKeepRegistrations)
{
    Recorder recorder;
    ScopedRegistration reg("db/menu_widget/language", &Recorder::Callback, &recorder);
    // A write through the library gives one delivery and one settings_writes entry, with result 0
    // for VCONF_OK.
    ASSERT_EQ(vconf_set_str("db/menu_widget/language", "fr_FR"), VCONF_OK);
    Json::Value writes = Observe("settings_writes");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["key"], "db/menu_widget/language");
    EXPECT_EQ(writes[0]["type"], "string");
    EXPECT_EQ(writes[0]["value"], "fr_FR");
    EXPECT_EQ(writes[0]["result"], 0);

    // Reset clears the recordings and counters, and LoadProfile then sets ko_KR without notifying;
    // the registration itself survives both.
    veltemu::Reset();
    LoadProfile(velttest::ParseJson(R"({"settings": {"db/menu_widget/language": "ko_KR"}})"));
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(recorder.Deliveries().size(), 1u);  // only the set call notified
    EXPECT_TRUE(Observe("settings_writes").empty());
    Json::Value regs = Observe("registrations")["db/menu_widget/language"];
    EXPECT_EQ(regs["callbacks"].size(), 1u);
    EXPECT_EQ(regs["notify_calls"], 0);  // counts are recordings, cleared
    char* s = vconf_get_str("db/menu_widget/language");
    EXPECT_STREQ(s, "ko_KR");
    free(s);
}

// Many threads at once; meaningful under ThreadSanitizer.
TEST_F(SettingsStoreTest, ConcurrentUseIsSafe)
{
    Recorder recorder;
    ScopedRegistration reg("db/t/shared", &Recorder::Callback, &recorder);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                vconf_set_int("db/t/shared", t * 1000 + i);
                int v = 0;
                vconf_get_int("db/t/shared", &v);
                // i = 0, 50, 100 and 150 give four merges per thread on a different key, mixing
                // profile merges with library writes; the error text is ignored.
                if (i % 50 == 0) {
                    std::string error;
                    veltemu::MergeProfile(velttest::ParseJson(R"({"settings": {"db/t/m": 1}})"), &error);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    EXPECT_EQ(recorder.Deliveries().size(), 800u);
}

}  // namespace
