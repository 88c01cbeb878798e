/*
 * Checks CVELTDeviceMediator::CallDeviceAPI against an emulated TV whose system-information store
 * is seeded from a JSON profile. Each test wraps a JSON request in an action, calls the singleton
 * mediator, and compares the JSON answer, usually {"req": func, "rsp": value}, together with the
 * log lines the call leaves. Profile merges between calls change what the store returns or make
 * its reads fail, so later calls in a test see the merged state.
 */
#include <gtest/gtest.h>

#include <VELTDeviceMediator.h>

#include "TvTestSupport.h"

namespace {

class DeviceMediatorTest : public velttest::TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        // The four numeric keys are the entries the four readers in
        // ReadsEachFactFromSystemInformation ask the store for, and gtest runs SetUp before every
        // test, so each test starts from these values.
        LoadProfile(velttest::ParseJson(R"({"system_info": {"string": {
            "292": "UN65TU8000FXZA", "505": "TU8000", "74": "LED", "199": "T-KSU2EAKUC"}}})"));
    }

    Json::Value Call(const Json::Value& request)
    {
        // Only jsonRequest is set, so every other action field keeps its default.
        action act;
        act.jsonRequest = request;
        return CVELTDeviceMediator::GetInstance()->CallDeviceAPI(act);
    }

    Json::Value CallFunc(const std::string& func)
    {
        Json::Value request(Json::objectValue);
        request["func"] = func;
        return Call(request);
    }
};

TEST_F(DeviceMediatorTest, ReadsEachFactFromSystemInformation)
{
    const struct {
        const char* func;
        const char* value;
        const char* keyName;
    } cases[] = {
        {"getModelInfo", "UN65TU8000FXZA", "SYSTEM_INFO_KEY_PRODUCT_CODE_BOM"},
        {"getModelSeries", "TU8000", "SYSTEM_INFO_KEY_MODEL_SERIES_INFO"},
        {"getPanelType", "LED", "SYSTEM_INFO_KEY_PANEL_TYPE_STRING"},
        {"getSWVersionModel", "T-KSU2EAKUC", "SYSTEM_INFO_KEY_SW_VERSION_MODEL"},
    };
    for (const auto& c : cases) {
        Json::Value expected(Json::objectValue);
        expected["req"] = c.func;
        expected["rsp"] = c.value;
        // The whole answer is compared, so a reply with an extra member fails as well.
        EXPECT_EQ(CallFunc(c.func), expected);
        EXPECT_TRUE(LogContains("VELTDeviceMediator.cpp: CallDeviceAPI("));
        // The log pairs the store key name with the value read, e.g. ">
        // SYSTEM_INFO_KEY_MODEL_SERIES_INFO : TU8000" for getModelSeries.
        EXPECT_TRUE(LogContains(std::string("> ") + c.keyName + " : " + c.value));
    }
}

TEST_F(DeviceMediatorTest, StoreFailuresAnswerError)
{
    Merge(velttest::ParseJson(R"({"system_info": {"string": {"505": ""}}})"));
    EXPECT_EQ(CallFunc("getModelSeries")["rsp"], "");  // empty is a value, not a failure

    Merge(velttest::ParseJson(R"({"system_info": {"string": {"74": null}}})"));
    EXPECT_EQ(CallFunc("getPanelType")["rsp"], "error");  // success without a string

    // Every string read now fails with -5, and the return code is logged before the failure line.
    Merge(velttest::ParseJson(R"({"failures": {"system_info_get_value_string": -5}})"));
    EXPECT_EQ(CallFunc("getModelInfo")["rsp"], "error");
    EXPECT_TRUE(LogContains("system_info_get_value_string ret : -5"));
    EXPECT_TRUE(LogContains("fail to call system_info_get_value_string"));
}

TEST_F(DeviceMediatorTest, GetModelIsNotSupportedAndReadsNothing)
{
    // The read failure is armed first so that any store read would leave its "ret" line; the last
    // check then shows getModel answers without reading.
    Merge(velttest::ParseJson(R"({"failures": {"system_info_get_value_string": -5}})"));
    EXPECT_EQ(CallFunc("getModel"), velttest::ParseJson(R"({"req": "getModel", "rsp": "NotSupport"})"));
    EXPECT_TRUE(LogContains("E/rerivudo"));
    EXPECT_TRUE(LogContains("Not support getModel API - FMS requirements"));
    EXPECT_FALSE(LogContains("system_info_get_value_string ret"));
}

TEST_F(DeviceMediatorTest, MalformedAndUnknownRequests)
{
    // Anything but an object with a string func, whether a missing func, a number, null, an array
    // or a bare string, gets only this answer, without a req member.
    const Json::Value funcError = velttest::ParseJson(R"({"rsp": "func error"})");
    EXPECT_EQ(Call(velttest::ParseJson("{}")), funcError);
    EXPECT_EQ(Call(velttest::ParseJson(R"({"func": 5})")), funcError);
    EXPECT_EQ(Call(Json::Value()), funcError);
    EXPECT_EQ(Call(velttest::ParseJson(R"(["getModelInfo"])")), funcError);
    EXPECT_EQ(Call(velttest::ParseJson(R"("getModelInfo")")), funcError);
    // Names match exactly: another case or a trailing space reaches no handler, answers
    // "device_fail" and still echoes the name.
    EXPECT_EQ(CallFunc("getmodelinfo"), velttest::ParseJson(R"({"req": "getmodelinfo", "rsp": "device_fail"})"));
    EXPECT_EQ(CallFunc("getModelInfo "), velttest::ParseJson(R"({"req": "getModelInfo ", "rsp": "device_fail"})"));
    // The name is read in place with its length: a NUL inside neither cuts it
    // short nor makes it a known name.
    const std::string withNul("getModelInfo\0x", 14);
    const Json::Value answer = CallFunc(withNul);
    EXPECT_EQ(answer["req"].asString(), withNul);
    EXPECT_EQ(answer["rsp"], "device_fail");
}

}  // namespace
