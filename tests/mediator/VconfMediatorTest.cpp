/*
 * Drives the vconf mediator's single JSON entry point with table-driven requests, comparing each
 * reply whole or by its "rsp" member. The profile's settings hold one int, bool, double and string
 * key. SetUp runs the base SetUp first and then loads that profile, so each test starts from those
 * four keys. Every case goes through Call, which wraps the request text in an action and hands it
 * to the mediator singleton. Writes are then checked against the observed settings store and the
 * log.
 */
#include <gtest/gtest.h>

#include <VELTVconfMediator.h>

#include "TvTestSupport.h"

namespace {

class VconfMediatorTest : public velttest::TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        // These four keys, one per value type, are what TypedReads reads back; "test/str" also
        // serves as a key whose stored type does not match an int read.
        LoadProfile(velttest::ParseJson(R"({"settings": {
            "test/int": 7, "test/bool": true, "test/dbl": 2.5, "test/str": "hello"}})"));
    }

    // Returns the mediator's whole reply object, so a case can check both the echoed "req" and the
    // "rsp"; the text must be valid JSON for ParseJson.
    Json::Value Call(const std::string& text)
    {
        action act;
        act.jsonRequest = velttest::ParseJson(text);
        return CVELTVconfMediator::GetInstance()->CallVconfAPI(act);
    }
};

struct VconfCase {
    const char* request;
    const char* expected;
};

TEST_F(VconfMediatorTest, TypedReads)
{
    // A missing key and a type mismatch (vconf_get_int on "test/str") both answer "rsp": "error"
    // rather than a default value, and the func name is still echoed in "req".
    const VconfCase cases[] = {
        {R"({"func": "vconf_get_int", "params": {"key": "test/int"}})", R"({"req": "vconf_get_int", "rsp": 7})"},
        {R"({"func": "vconf_get_bool", "params": {"key": "test/bool"}})", R"({"req": "vconf_get_bool", "rsp": true})"},
        {R"({"func": "vconf_get_dbl", "params": {"key": "test/dbl"}})", R"({"req": "vconf_get_dbl", "rsp": 2.5})"},
        {R"({"func": "vconf_get_str", "params": {"key": "test/str"}})", R"({"req": "vconf_get_str", "rsp": "hello"})"},
        {R"({"func": "vconf_get_int", "params": {"key": "test/missing"}})", R"({"req": "vconf_get_int", "rsp": "error"})"},
        {R"({"func": "vconf_get_str", "params": {"key": "test/missing"}})", R"({"req": "vconf_get_str", "rsp": "error"})"},
        {R"({"func": "vconf_get_int", "params": {"key": "test/str"}})", R"({"req": "vconf_get_int", "rsp": "error"})"},
    };
    for (const VconfCase& c : cases) {
        // Streaming the request after the check names the failing row in the gtest message, which
        // the loop would otherwise hide.
        EXPECT_EQ(Call(c.request), velttest::ParseJson(c.expected)) << c.request;
    }
}

TEST_F(VconfMediatorTest, TypedWritesCheckTheValueTypeBeforeTouchingTheStore)
{
    // A write needs a value of exactly the named JSON type: 9.0 for an int, 0 for a bool and 1 for
    // a double are each refused with "params error", as is a missing value. Each refused case uses
    // its own key, so the store check below can show it was never created.
    const VconfCase cases[] = {
        {R"({"func": "vconf_set_int", "params": {"key": "w/int", "value": 9}})", R"("success")"},
        {R"({"func": "vconf_set_int", "params": {"key": "w/int2", "value": 9.0}})", R"("params error")"},
        {R"({"func": "vconf_set_bool", "params": {"key": "w/bool", "value": false}})", R"("success")"},
        {R"({"func": "vconf_set_bool", "params": {"key": "w/bool2", "value": 0}})", R"("params error")"},
        {R"({"func": "vconf_set_dbl", "params": {"key": "w/dbl", "value": 1.0}})", R"("success")"},
        {R"({"func": "vconf_set_dbl", "params": {"key": "w/dbl2", "value": 1}})", R"("params error")"},
        {R"({"func": "vconf_set_str", "params": {"key": "w/str", "value": "x"}})", R"("success")"},
        {R"({"func": "vconf_set_str", "params": {"key": "w/str2", "value": 1}})", R"("params error")"},
        {R"({"func": "vconf_set_str", "params": {"key": "w/str3"}})", R"("params error")"},
    };
    for (const VconfCase& c : cases) {
        // Only "rsp" is compared here; the stored values are checked afterwards through the
        // settings observation.
        EXPECT_EQ(Call(c.request)["rsp"], velttest::ParseJson(c.expected)) << c.request;
    }
    const Json::Value settings = Observe("settings");
    EXPECT_EQ(settings["w/int"], 9);
    EXPECT_EQ(settings["w/bool"], false);
    // Comparing the type rather than the value shows that 1.0 was stored as a real and not folded
    // to the integer 1.
    EXPECT_EQ(settings["w/dbl"].type(), Json::realValue);
    EXPECT_EQ(settings["w/str"], "x");
    // These keys appear only in refused cases, so none of them may exist in the store.
    for (const char* untouched : {"w/int2", "w/bool2", "w/dbl2", "w/str2", "w/str3"}) {
        EXPECT_FALSE(settings.isMember(untouched)) << untouched;
    }
    EXPECT_TRUE(LogContains("the type of value is not double"));
    EXPECT_TRUE(LogContains("the type of value is not string"));
}

TEST_F(VconfMediatorTest, StoreFailuresAnswerError)
{
    // Each entry under "failures" makes the store call of that name return -1, and the mediator
    // then answers "error" instead of "success" or the value.
    Merge(velttest::ParseJson(R"({"failures": {"vconf_set_int": -1, "vconf_get_dbl": -1, "vconf_get_str": -1}})"));
    EXPECT_EQ(Call(R"({"func": "vconf_set_int", "params": {"key": "test/int", "value": 1}})")["rsp"], "error");
    EXPECT_EQ(Call(R"({"func": "vconf_get_dbl", "params": {"key": "test/dbl"}})")["rsp"], "error");
    EXPECT_EQ(Call(R"({"func": "vconf_get_str", "params": {"key": "test/str"}})")["rsp"], "error");
    // The failed int write leaves the seeded 7 untouched.
    EXPECT_EQ(Observe("settings")["test/int"], 7);
}

TEST_F(VconfMediatorTest, MalformedAndUnknownRequests)
{
    // Without an object request or a string func the reply is only {"rsp": "func error"}, with no
    // "req". Once func is a string, params that is missing, not an object, empty, or has a
    // non-string key gives "params error". An unknown func, even one with a trailing space,
    // answers -1; the two handler functions answer 1.
    const VconfCase cases[] = {
        {R"({})", R"({"rsp": "func error"})"},
        {R"({"func": 5, "params": {"key": "test/int"}})", R"({"rsp": "func error"})"},
        {R"({"func": "vconf_get_int"})", R"({"req": "vconf_get_int", "rsp": "params error"})"},
        {R"({"func": "vconf_get_int", "params": "test/int"})", R"({"req": "vconf_get_int", "rsp": "params error"})"},
        {R"({"func": "vconf_get_int", "params": {}})", R"({"req": "vconf_get_int", "rsp": "params error"})"},
        {R"({"func": "vconf_get_int", "params": ["test/int"]})", R"({"req": "vconf_get_int", "rsp": "params error"})"},
        {R"(["vconf_get_int"])", R"({"rsp": "func error"})"},
        {R"("vconf_get_int")", R"({"rsp": "func error"})"},
        {R"({"func": "vconf_get_int", "params": {"key": 3}})", R"({"req": "vconf_get_int", "rsp": "params error"})"},
        {R"({"func": "vconf_get_int ", "params": {"key": "test/int"}})", R"({"req": "vconf_get_int ", "rsp": -1})"},
        {R"({"func": "setOnChangeHandler", "params": {"key": "test/int"}})", R"({"req": "setOnChangeHandler", "rsp": 1})"},
        {R"({"func": "unsetOnChangeHandler", "params": {"key": "test/int"}})", R"({"req": "unsetOnChangeHandler", "rsp": 1})"},
    };
    for (const VconfCase& c : cases) {
        EXPECT_EQ(Call(c.request), velttest::ParseJson(c.expected)) << c.request;
    }
    // Acknowledging a handler through the entry point subscribes nothing.
    EXPECT_FALSE(Observe("registrations").isMember("test/int"));
    // CallVconfAPI2 given an empty object returns a null value.
    EXPECT_TRUE(CVELTVconfMediator::GetInstance()->CallVconfAPI2(velttest::ParseJson("{}")).isNull());
}

}  // namespace
