/*
 * Checks CVELTJsonShape and VELTAnswer. CVELTJsonShape fixes a list of keys, and Make fills them
 * with values by position. VELTAnswer builds a req/rsp object. The keys must already be in
 * jsoncpp's order and unique, and Make needs one value per key.
 */
#include <gtest/gtest.h>

#include <VELTEnvelope.h>
#include <VELTJsonShape.h>

#include <stdexcept>

#include "TvTestSupport.h"

namespace {

TEST(JsonShape, EachObjectIsItsOwnCopyWithTheValuesInKeyOrder)
{
    const CVELTJsonShape shape{"a", "b", "c"};
    Json::Value first = shape.Make(1, "two", Json::Value(Json::arrayValue));
    EXPECT_EQ(first, velttest::ParseJson(R"({"a": 1, "b": "two", "c": []})"));
    // Changing the first object must not affect the next Make, because each call returns a fresh
    // object.
    first["b"] = "changed";
    first["d"] = true;
    EXPECT_EQ(shape.Make(false, Json::Value(), 3), velttest::ParseJson(R"({"a": false, "b": null, "c": 3})"));
    EXPECT_EQ(VELTAnswer("getModelInfo", "UN55"), velttest::ParseJson(R"({"req": "getModelInfo", "rsp": "UN55"})"));
}

TEST(JsonShape, KeysOutOfJsoncppsOrderOrAMissingValueAreRefused)
{
    // Filling by position would put values under the wrong keys.
    EXPECT_THROW(CVELTJsonShape({"rsp", "req"}), std::invalid_argument);
    // Duplicate keys, or a Make given fewer values than keys, throw invalid_argument.
    EXPECT_THROW(CVELTJsonShape({"a", "a"}), std::invalid_argument);
    EXPECT_THROW(CVELTJsonShape({"a", "b"}).Make(1), std::invalid_argument);
}

}  // namespace
