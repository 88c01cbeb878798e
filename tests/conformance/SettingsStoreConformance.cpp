// vconf.h: typed get and set, heap copies, and change notifications that come
// on the store's own thread, never inside the set call.
#include <gtest/gtest.h>
#include <vconf.h>

#include <cstdlib>
#include <cstring>

#include "ConformanceSupport.h"
#include "PlatformAdapter.h"

namespace veltconformance {
namespace {

TEST(SettingsStore, EachTypeReadsBackWhatWasSet)
{
    const ConformanceState& state = State();
    int n = 0;
    ASSERT_EQ(vconf_get_int(state.strIntKey.c_str(), &n), VCONF_OK);
    EXPECT_EQ(n, state.nIntValue);
    ASSERT_EQ(vconf_set_int(state.strIntKey.c_str(), n + 1), VCONF_OK);
    ASSERT_EQ(vconf_get_int(state.strIntKey.c_str(), &n), VCONF_OK);
    EXPECT_EQ(n, state.nIntValue + 1);

    int b = -1;
    ASSERT_EQ(vconf_get_bool(state.strBoolKey.c_str(), &b), VCONF_OK);
    EXPECT_EQ(b, state.bBoolValue ? 1 : 0);
    ASSERT_EQ(vconf_set_bool(state.strBoolKey.c_str(), !state.bBoolValue), VCONF_OK);
    ASSERT_EQ(vconf_get_bool(state.strBoolKey.c_str(), &b), VCONF_OK);
    EXPECT_EQ(b, state.bBoolValue ? 0 : 1);  // 0 or 1, never another number

    double d = 0;
    ASSERT_EQ(vconf_get_dbl(state.strDoubleKey.c_str(), &d), VCONF_OK);
    EXPECT_DOUBLE_EQ(d, state.dDoubleValue);
    ASSERT_EQ(vconf_set_dbl(state.strDoubleKey.c_str(), 0.75), VCONF_OK);
    ASSERT_EQ(vconf_get_dbl(state.strDoubleKey.c_str(), &d), VCONF_OK);
    EXPECT_DOUBLE_EQ(d, 0.75);

    // vconf_get_str hands over a heap copy: the caller frees it, and changing
    // it changes nothing in the store.
    char* text = vconf_get_str(state.strStringKey.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), state.strStringValue);
    text[0] = '#';
    std::free(text);
    ASSERT_EQ(vconf_set_str(state.strStringKey.c_str(), "changed by the suite"), VCONF_OK);
    text = vconf_get_str(state.strStringKey.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "changed by the suite");
    std::free(text);
}

TEST(SettingsStore, AMissingKeyIsAnError)
{
    const char* key = State().strMissingKey.c_str();
    int n = 0;
    double d = 0;
    EXPECT_NE(vconf_get_int(key, &n), VCONF_OK);
    EXPECT_NE(vconf_get_bool(key, &n), VCONF_OK);
    EXPECT_NE(vconf_get_dbl(key, &d), VCONF_OK);
    EXPECT_EQ(vconf_get_str(key), nullptr);
}

CallbackRecord* g_changes = nullptr;

void OnChange(keynode_t* node, void* userData)
{
    // The node and its accessors are valid during the callback.
    const char* name = vconf_keynode_get_name(node);
    const int value = vconf_keynode_get_type(node) == VCONF_TYPE_INT ? vconf_keynode_get_int(node) : -1;
    g_changes->Add(vconf_keynode_get_type(node), value,
                   std::string(name != nullptr ? name : "") + "#" + std::to_string(reinterpret_cast<intptr_t>(userData)));
}

// The library subscribes from its own threads and relies on callbacks coming
// later, on the store's thread: a callback inside the set call would run
// with the caller's locks held.
TEST(SettingsStore, ChangesNotifyOnTheStoresThreadAfterTheSet)
{
    const std::string& key = State().strIntKey;
    // Lives on: a late callback of a faulty store must not meet a dead record.
    static CallbackRecord changes;
    g_changes = &changes;
    ASSERT_EQ(vconf_notify_key_changed(key.c_str(), OnChange, reinterpret_cast<void*>(1)), VCONF_OK);
    // The same pair again keeps one registration, with the newest user data.
    ASSERT_EQ(vconf_notify_key_changed(key.c_str(), OnChange, reinterpret_cast<void*>(2)), VCONF_OK);

    changes.CallStarts();
    ASSERT_EQ(vconf_set_int(key.c_str(), 4242), VCONF_OK);
    changes.CallReturned();
    ASSERT_TRUE(changes.WaitFor(1)) << "no change callback";
    // A second change: its callback also tells that the first came once.
    ASSERT_EQ(vconf_set_int(key.c_str(), 4243), VCONF_OK);
    ASSERT_TRUE(changes.WaitUntil([](const std::vector<Arrival>& seen) {
        return !seen.empty() && seen.back().nValue == 4243;
    }));
    ASSERT_EQ(vconf_ignore_key_changed(key.c_str(), OnChange), VCONF_OK);

    const std::vector<Arrival> seen = changes.Arrivals();
    ASSERT_EQ(seen.size(), 2u) << "one callback per change and registration";
    EXPECT_FALSE(seen[0].bInsideCall) << "called back inside vconf_set_int";
    EXPECT_NE(seen[0].thread, std::this_thread::get_id());
    EXPECT_EQ(seen[0].nType, VCONF_TYPE_INT);
    EXPECT_EQ(seen[0].nValue, 4242);
    EXPECT_EQ(seen[0].strText, key + "#2");
}

}  // namespace
}  // namespace veltconformance
