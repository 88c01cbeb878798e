/*
 * Checks the JSON objects that CVELTCreateMessage builds. Plain messages carry a code and data,
 * even when the data is empty. Network messages carry a code and a status but no data. errorName,
 * errorMessage and connectionType appear only in the cases where their text is non-empty.
 */
#include <gtest/gtest.h>

#include <VELTCreateMessage.h>

#include "TvTestSupport.h"

namespace {

TEST(CreateMessage, EmptyErrorTextsAreLeftOutButEmptyDataStays)
{
    CVELTCreateMessage creator;
    // Empty data still appears as "data": "". The two empty error texts leave no member at all.
    EXPECT_EQ(creator.CreateMessage(0, "", "", ""), velttest::ParseJson(R"({"code": 0, "data": ""})"));
    EXPECT_EQ(creator.CreateMessage(26, "NULL", "InvalidValuesError", "AppID is null"),
              velttest::ParseJson(
                  R"({"code": 26, "data": "NULL", "errorName": "InvalidValuesError", "errorMessage": "AppID is null"})"));
    EXPECT_EQ(creator.CreateMessage(1, "x", "", "only message"),
              velttest::ParseJson(R"({"code": 1, "data": "x", "errorMessage": "only message"})"));
}

TEST(CreateMessage, NetworkMessageCarriesStatusAndNoData)
{
    CVELTCreateMessage creator;
    // The expected objects fix CONNECTION_TYPE_ETHERNET as status 3 and
    // CONNECTION_TYPE_DISCONNECTED as status 0.
    EXPECT_EQ(creator.CreateNetworkMessage(0, CONNECTION_TYPE_ETHERNET, "", "", ""),
              velttest::ParseJson(R"({"code": 0, "status": 3})"));
    EXPECT_EQ(creator.CreateNetworkMessage(9999, CONNECTION_TYPE_DISCONNECTED, "NetworkError", "down", "none"),
              velttest::ParseJson(
                  R"({"code": 9999, "status": 0, "errorName": "NetworkError", "errorMessage": "down", "connectionType": "none"})"));
}

}  // namespace
