/*
 * Runs each kind of JSON value through the typed get...Data getters and getMemberValue. A getter
 * returns true only when the stored type fits. On false it leaves its output alone, which each
 * case checks by filling the output with a marker first.
 */
#include <gtest/gtest.h>

#include <VELTJsonMember.h>

#include "TvTestSupport.h"

namespace {

// The flags give each getter's expected answer. isJson is true for arrays and objects and false
// for null.
struct AccessorCase {
    const char* json;  // a one-element array holding the value under test
    bool isInt, isUInt, isDouble, isBool, isString, isJson;
};

// The stored JSON type decides: 1 is never a double, 1.0 never an integer.
const AccessorCase kCases[] = {
    {"[5]", true, true, false, false, false, false},
    {"[-5]", true, false, false, false, false, false},
    {"[1.0]", false, false, true, false, false, false},
    {"[2.5]", false, false, true, false, false, false},
    {"[4294967295]", false, true, false, false, false, false},
    {"[true]", false, false, false, true, false, false},
    {"[\"3\"]", false, false, false, false, true, false},
    {"[null]", false, false, false, false, false, false},
    {"[[]]", false, false, false, false, false, true},
    {"[{}]", false, false, false, false, false, true},
    {"[{\"a\": 1}]", false, false, false, false, false, true},
};

TEST(JsonAccessor, AcceptsOnlyTheStoredTypeAndLeavesOutValuesAloneOnFalse)
{
    for (const AccessorCase& c : kCases) {
        SCOPED_TRACE(c.json);
        // Worked rows: 4294967295 is too large for int but fits unsigned, so only getUIntData
        // succeeds. -5 fits int but not unsigned.
        const Json::Value value = velttest::ParseJson(c.json)[0];

        int i = 77;
        EXPECT_EQ(getIntData(value, &i), c.isInt);
        if (!c.isInt) {
            EXPECT_EQ(i, 77);
        }

        unsigned int u = 77;
        EXPECT_EQ(getUIntData(value, &u), c.isUInt);
        if (!c.isUInt) {
            EXPECT_EQ(u, 77u);
        }

        double d = 77.5;
        EXPECT_EQ(getDoubleData(value, &d), c.isDouble);
        if (!c.isDouble) {
            EXPECT_EQ(d, 77.5);
        }

        bool b = false;
        // Only the return value is checked for bool, not what b holds afterwards.
        EXPECT_EQ(getBoolData(value, &b), c.isBool);

        std::string s = "untouched";
        EXPECT_EQ(getStringData(value, &s), c.isString);
        if (!c.isString) {
            EXPECT_EQ(s, "untouched");
        }

        Json::Value j("untouched");
        EXPECT_EQ(getJsonData(value, &j), c.isJson);
        // On success the whole array or object is copied into j. Otherwise j keeps its marker.
        EXPECT_EQ(j, c.isJson ? value : Json::Value("untouched"));
    }
}

TEST(JsonAccessor, MissingMemberReadsAsNullAndFails)
{
    Json::Value request(Json::objectValue);
    std::string s;
    Json::Value j;
    // Indexing a non-const object adds a null member, and the getters refuse it.
    EXPECT_FALSE(getStringData(request["func"], &s));
    EXPECT_FALSE(getJsonData(request["params"], &j));
}

TEST(JsonAccessor, MemberOfANonObjectIsNullInsteadOfAnException)
{
    for (const char* text : {R"([["a"]])", R"(["a"])", R"([3])", R"([null])"}) {
        // Asking an array, a string, a number or null for a key yields null here rather than
        // throwing.
        EXPECT_TRUE(getMemberValue(velttest::ParseJson(text)[0], "key").isNull()) << text;
    }
    EXPECT_EQ(getMemberValue(velttest::ParseJson(R"({"key": 4})"), "key"), 4);
}

}  // namespace
