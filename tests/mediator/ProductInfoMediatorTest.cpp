/*
 * Drives CVELTProductInfoMediator::CallProductInfoAPI and its listener helpers against the
 * emulated TV. A request is a JSON object with a func name and optional params. The answer echoes
 * the name under req, and rsp holds either a bare value or an object with code and data, plus
 * errorName and errorMessage on failure. Before each call a test merges profile fragments into the
 * emulator's stores (system_info, system_settings, settings, failures). It then compares the
 * answer and, where needed, what the emulator observed, such as store registrations or written
 * settings; the key tables g_PrdinfoConfigfMap and g_MenuCaptionMap are checked on their own.
 */
#include <gtest/gtest.h>

#include <VELTProductInfoMediator.h>
#include <VELTSystemConfigKeys.h>
#include <VELTTVStatus.h>

#include <cstring>
#include <set>
#include <string>

#include "TvTestSupport.h"

namespace {

using velttest::ParseJson;

class ProductInfoMediatorTest : public velttest::TvTest {
protected:
    // Every test reaches the same singleton instance through this accessor.
    CVELTProductInfoMediator* Mediator() { return CVELTProductInfoMediator::GetInstance(); }

    Json::Value Call(const Json::Value& request)
    {
        action act;
        act.jsonRequest = request;
        return Mediator()->CallProductInfoAPI(act);
    }

    // The answer of func with the given params.
    Json::Value Rsp(const std::string& func, const Json::Value& params = Json::Value())
    {
        Json::Value request;
        request["func"] = func;
        // A null params leaves the member out, so passing ParseJson("null") sends the same request
        // as passing no params.
        if (!params.isNull()) {
            request["params"] = params;
        }
        Json::Value result = Call(request);
        // Every func sent through this helper must echo its name, so each test checks that without
        // saying so.
        EXPECT_EQ(result["req"], func);
        return result["rsp"];
    }

    // Picks the emulator's registration record for the path of row key in g_PrdinfoConfigfMap; for
    // example, key 1 is the row for db/comss/countrycode, as the callback log in
    // RegistersEachKeyWithTheStoreOnce shows.
    Json::Value Registration(int key) { return Observe("registrations")[g_PrdinfoConfigfMap[key].szPath]; }
};

TEST_F(ProductInfoMediatorTest, DispatchesByExactNameOnly)
{
    // A missing func gives only rsp with code -6 and no req, and the next two lines show the same
    // for a numeric func and for a request that is an array.
    EXPECT_EQ(Call(ParseJson(R"({"params": {}})")),
              ParseJson(R"({"rsp": {"code": -6, "data": "", "errorName": "FunctionError",
                                    "errorMessage": "Parameter is invalid"}})"));
    EXPECT_EQ(Call(ParseJson(R"({"func": 5})"))["rsp"]["code"], -6);
    EXPECT_EQ(Call(ParseJson(R"([1])"))["rsp"]["code"], -6);

    // Twice: a lookup that added an empty handler for an unknown name would
    // make the second request call it.
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"getduid", "noSuchOperation", "getDuid "}) {
            SCOPED_TRACE(name);
            // An unknown name answers a bare rsp of -1 and echoes req; names are matched with case
            // and trailing spaces counted.
            EXPECT_EQ(Call(ParseJson(std::string(R"({"func": ")") + name + "\"}")),
                      ParseJson(std::string(R"({"rsp": -1, "req": ")") + name + "\"}"));
        }
    }
}

TEST_F(ProductInfoMediatorTest, FixedAnswers)
{
    const struct {
        const char* func;
        const char* answer;
    } cases[] = {
        {"getModel", R"({"code": -1, "data": "NotSupport"})"},
        {"isTtvSupported", R"({"code": -1, "data": "NotSupport"})"},
        {"getLocalSet", R"({"code": -1, "data": "NotSupport"})"},
        {"getNoGlass3dSupport", R"({"code": 9, "data": "", "errorName": "NotSupportedError",
                                    "errorMessage": "getNoGlass3dSupport is not supported on BD"})"},
        {"isSoccerModeEnabled", "-1"},
        {"getIOTDeviceInfo", "-1"},
    };
    // Unsupported functions answer in two shapes: an object with code -1 or 9, or a bare -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.func);
        EXPECT_EQ(Rsp(c.func), ParseJson(c.answer));
    }
    EXPECT_TRUE(LogContains("Not support getModel API - FMS requirements"));
}

TEST_F(ProductInfoMediatorTest, PictureSizeFromTheVideoControl)
{
    const struct {
        const char* profile;
        const char* answer;
    } cases[] = {
        {R"({"tv_service": {"picture_size": 3}})", R"({"code": 0, "data": "true"})"},
        {R"({"tv_service": {"picture_size": 0}})", R"({"code": 0, "data": "true"})"},
        {R"({"tv_service": {"picture_size": 1}})", R"({"code": 0, "data": "false"})"},
        // A size that cannot be read is not taken for a resized picture.
        {R"({"failures": {"GetPictureSize": -1}})", R"({"code": 0, "data": "false"})"},
        // No proxy: the answer callers have always had.
        {R"({"failures": {"CreateVideoControl": -1}})",
         R"({"code": 0, "data": "true", "errorMessage": "t_picture_size_handle == NULL"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // Each case is loaded on its own, and the answer is then read after that case's failures
        // are in place.
        LoadProfile(ParseJson(c.profile));
        EXPECT_EQ(Rsp("isTVSPicSizeResized"), ParseJson(c.answer));
        // The video control proxy count must be back to zero after every call, whether creating
        // the proxy succeeded or failed.
        EXPECT_EQ(Observe("tv_service")["proxies"]["video_control"].asInt(), 0);
    }
}

TEST_F(ProductInfoMediatorTest, PlainReadersAnswerTheValueOrTheirFailure)
{
    // Merged on top of what the emulator already holds, so readers with no value here, such as
    // getFirmware or getDuid, answer from those existing entries.
    Merge(ParseJson(R"({"system_info": {"string": {"187": "SN-0042", "342": "EPOP-A"}, "int": {"126": 3}},
                        "system_settings": {"string": {"10051": "UN55TU7000"}}})"));
    const struct {
        const char* func;
        const char* data;
    } successes[] = {
        {"getSmartTVServerType", "3"},
        {"getSmartTVServerVersion", "T-INFOLINK2024-1012"},
        {"isUDPanelSupported", "1"},
        {"getFirmware", "T-KTMAKUCB-1250.3"},
        {"getModelCode", "UN55TU7000"},
        {"getTunerEpop", "EPOP-A"},
        {"getRealModel", "UN55TU7000FXZA"},
        {"getSerialNumber", "SN-0042"},
    };
    for (const auto& c : successes) {
        SCOPED_TRACE(c.func);
        Json::Value expected;
        expected["code"] = 0;
        expected["data"] = c.data;
        EXPECT_EQ(Rsp(c.func), expected);
    }
    // getDuid answers a bare string rather than a code/data object.
    EXPECT_EQ(Rsp("getDuid"), "MXCNKZUF4XQAB");

    // A read that hands over no string, then a read that fails.
    Merge(ParseJson(R"({"system_info": {"string": {"128": null, "187": null, "292": null, "342": null}},
                        "system_settings": {"string": {"10049": null, "10050": null, "10051": null}}})"));
    const struct {
        const char* func;
        const char* nullMessage;
        const char* failedMessage;  // with the read failing with -2
    } failures[] = {
        {"getSmartTVServerType", nullptr, "can't get SmartTVServerType from system "},
        {"getSmartTVServerVersion", "getSmartTVServerVersion error", "getSmartTVServerVersion error"},
        {"isUDPanelSupported", nullptr, "get isUDPanelSupported failed "},
        {"getFirmware", "Fail to get value ret,pVersion is null ", "Fail to get value ret: -2"},
        {"getModelCode", "Fail to get model", "Fail to get model"},
        {"getTunerEpop", "can't get TunerEpop value from system ", "get TunerEpop failed "},
        {"getRealModel", "can't get model value from system ", "get Model failed"},
        {"getSerialNumber", "Get GetSerialNumber failed", "Get GetSerialNumber failed"},
    };
    for (const auto& c : failures) {
        // Readers whose nullMessage is nullptr have no answer pinned for a missing string, so only
        // the read-failure pass below checks them.
        if (c.nullMessage != nullptr) {
            SCOPED_TRACE(std::string(c.func) + " without a string");
            EXPECT_EQ(Rsp(c.func), ParseJson(std::string(R"({"code": 9999, "data": "", "errorName": "UnknownError",
                                                             "errorMessage": ")") + c.nullMessage + "\"}"));
        }
    }
    // With no DUID string, and also with an empty one, getDuid answers the bare string "NONE"
    // rather than an error object.
    EXPECT_EQ(Rsp("getDuid"), "NONE");
    Merge(ParseJson(R"({"system_settings": {"string": {"10049": ""}}})"));
    EXPECT_EQ(Rsp("getDuid"), "NONE");

    // Every kind of store read now fails with -2, so each reader takes its failure branch. Some
    // messages then differ from the null case; getFirmware, for example, appends the code and
    // gives "Fail to get value ret: -2".
    Merge(ParseJson(R"({"failures": {"system_info_get_value_string": -2, "system_info_get_value_int": -2,
                                      "system_info_get_custom_bool": -2, "system_settings_get_value_string": -2}})"));
    for (const auto& c : failures) {
        SCOPED_TRACE(std::string(c.func) + " failing");
        EXPECT_EQ(Rsp(c.func), ParseJson(std::string(R"({"code": 9999, "data": "", "errorName": "UnknownError",
                                                         "errorMessage": ")") + c.failedMessage + "\"}"));
    }
    EXPECT_EQ(Rsp("getDuid"), "NONE");
    // The failed reads leave this line with the return code in the log.
    EXPECT_TRUE(LogContains("get data error: ret = -2"));
}

TEST_F(ProductInfoMediatorTest, PsidLengthDependsOnTheModelYear)
{
    const std::string k32(32, 'A');
    const std::string k36(36, 'B');
    // The PSID is answered only when its length fits the stored year: 36 characters for exactly
    // "2015", 32 for any other year or none, and "" otherwise. A year with a trailing space, "2015
    // ", therefore takes the 32-character rule.
    const struct {
        const char* year;  // nullptr: none stored
        std::string psid;
        std::string answer;
    } cases[] = {
        {nullptr, k32, k32}, {nullptr, k36, ""},  {"2016", k32, k32}, {"2016", k36, ""},
        {"2015", k36, k36},  {"2015", k32, ""},   {"2015 ", k32, k32}, {"2017", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year != nullptr ? c.year : "no year") + " / " + c.psid);
        Json::Value partial;
        // A null year removes the entry, so the no-year branch is taken.
        partial["system_info"]["string"]["367"] = c.year != nullptr ? Json::Value(c.year) : Json::Value();
        partial["system_settings"]["string"]["10045"] = c.psid;
        Merge(partial);
        EXPECT_EQ(Rsp("getPsid"), c.answer);
    }
    // Once the PSID entry is removed, the answer is no longer a bare string but a code/data object
    // with code 0 and empty data.
    Merge(ParseJson(R"({"system_settings": {"string": {"10045": null}}})"));
    EXPECT_EQ(Rsp("getPsid"), ParseJson(R"({"code": 0, "data": ""})"));
}

TEST_F(ProductInfoMediatorTest, KeyTablesNumberTheirRowsAndKeepTheServicesApart)
{
    std::set<std::string> paths;
    // Each row's nKey must equal its index and all paths must differ, so a key can index the table
    // directly.
    for (size_t i = 0; i < kPrdinfoConfigCount; ++i) {
        EXPECT_EQ(g_PrdinfoConfigfMap[i].nKey, static_cast<int>(i));
        paths.insert(g_PrdinfoConfigfMap[i].szPath);
        // Every path maps back to its own row.
        EXPECT_EQ(Mediator()->m_ConvertPrdinfoKey(g_PrdinfoConfigfMap[i].szPath), static_cast<int>(i));
    }
    EXPECT_EQ(paths.size(), kPrdinfoConfigCount);
    // Rows 13 to 46 hold paths that start with the gpmurl prefix and have something after it; 20
    // is the length of "rtc/db/comss/gpmurl/".
    for (int i = 13; i <= 46; ++i) {
        EXPECT_EQ(std::strncmp(g_PrdinfoConfigfMap[i].szPath, "rtc/db/comss/gpmurl/", 20), 0) << i;
        EXPECT_GT(std::strlen(g_PrdinfoConfigfMap[i].szPath), 20u) << i;
    }
    for (size_t i = 0; i < kMenuCaptionCount; ++i) {
        EXPECT_EQ(g_MenuCaptionMap[i].nKey, static_cast<int>(i));
    }

    // A longer path that starts with row 1's path still maps to 1, while a shorter path, an empty
    // string and nullptr map to -1.
    EXPECT_EQ(Mediator()->m_ConvertPrdinfoKey("db/comss/countrycode/extra"), 1);
    EXPECT_EQ(Mediator()->m_ConvertPrdinfoKey("db/comss/country"), -1);
    EXPECT_EQ(Mediator()->m_ConvertPrdinfoKey(""), -1);
    EXPECT_EQ(Mediator()->m_ConvertPrdinfoKey(nullptr), -1);
    // The failed lookups leave this line in the log.
    EXPECT_TRUE(LogContains("Can't find the key[56]"));
}

TEST_F(ProductInfoMediatorTest, ReadsConfigurationKeysByKind)
{
    // Settings are merged, not replaced, so a value stored by one case stays in place for later
    // cases unless a later case overwrites it.
    const struct {
        const char* settings;  // merged first
        const char* params;
        const char* answer;
    } cases[] = {
        {R"({"db/menu/system/data-service": 259})", R"({"key": 0})", R"({"code": 0, "data": "2"})"},
        {R"({"db/menu/system/data-service": 2})", R"({"key": 0})", R"({"code": 0, "data": "0"})"},
        {R"({"db/menu/system/data-service": 256})", R"({"key": 0})", R"({"code": 0, "data": "1"})"},
        {R"({"db/menu/system/data-service": null})", R"({"key": 0})",
         R"({"code": 9999, "data": "", "errorName": "UnknownError",
             "errorMessage": "getSystemConfig fail, key is CONFIG_KEY_DATA_SERVICE"})"},
        {"{}", R"({"key": 1})", R"({"code": 0, "data": "US"})"},
        {R"({"db/menu/support/shoplogo": null})", R"({"key": 2})",
         R"({"code": 9999, "data": "", "errorName": "UnknownError",
             "errorMessage": "getSystemConfig fail, the key is invalid"})"},
        {R"({"memory/dorn/support_game_panel": true})", R"({"key": 8})", R"({"code": 0, "data": "1"})"},
        {R"({"memory/dorn/support_game_panel": "yes"})", R"({"key": 8})",
         R"({"code": 9999, "data": "", "errorName": "UnknownError",
             "errorMessage": "getSystemConfig fail, the key is invalid"})"},
        {R"({"memory/function-osd/number_pad_show": -7})", R"({"key": 53})", R"({"code": 0, "data": "-7"})"},
        {R"({"db/system/pnp_country": "USA"})", R"({"key": 11})",
         R"({"code": 9999, "data": "", "errorName": "UnknownError",
             "errorMessage": "getSystemConfig fail, getVconfIntValue is failed"})"},
        {"{}", R"({"key": 56})",
         R"({"code": 26, "data": "", "errorName": "InvalidValuesError",
             "errorMessage": "Key is not existed in system config"})"},
        {"{}", R"({"key": -1})",
         R"({"code": 26, "data": "", "errorName": "InvalidValuesError",
             "errorMessage": "Key is not existed in system config"})"},
        {"{}", R"({"key": "1"})",
         R"({"code": 26, "data": "", "errorName": "InvalidValuesError",
             "errorMessage": "[getSystemConfig]Parameter key is invalid"})"},
        {"{}", "null",
         R"({"code": 26, "data": "", "errorName": "InvalidValuesError",
             "errorMessage": "[getSystemConfig]Parameter key is invalid"})"},
    };
    // A value of the wrong kind for its row fails with 9999, as a string does for key 8 or key 11.
    // Keys outside the table, 56 and -1, answer 26 with "not existed", and a non-integer or
    // missing key answers 26 with the parameter message.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " " + c.params);
        Json::Value partial;
        partial["settings"] = ParseJson(c.settings);
        Merge(partial);
        EXPECT_EQ(Rsp("getSystemConfig", ParseJson(c.params)), ParseJson(c.answer));
    }
}

TEST_F(ProductInfoMediatorTest, WritesOnlyTheLowByteOfWritableKeys)
{
    // The start of every 26 answer; a case whose answer begins with a quote holds only the
    // message, which the loop appends.
    const std::string kInvalid = R"({"code": 26, "data": "", "errorName": "InvalidValuesError", "errorMessage": )";
    const struct {
        int stored;  // data-service value before the write
        const char* params;
        const char* answer;
        int after;
    } cases[] = {
        {515, R"({"key": 0, "value": "4"})",
         R"({"code": 0, "data": "0", "errorName": "db/menu/system/data-service",
             "errorMessage": "system config_set_succeed"})",
         516},
        {0x1200, R"({"key": 0, "value": "255"})",
         R"({"code": 0, "data": "0", "errorName": "db/menu/system/data-service",
             "errorMessage": "system config_set_succeed"})",
         0x12FF},
        // Wider values would overwrite the bits other owners keep.
        {515, R"({"key": 0, "value": "256"})", "\"[setSystemConfig]Parameter value is invalid\"}", 515},
        {515, R"({"key": 0, "value": "-1"})", "\"[setSystemConfig]Parameter value is invalid\"}", 515},
        {515, R"({"key": 0, "value": "abc"})", "\"[setSystemConfig]Parameter value is invalid\"}", 515},
        {515, R"({"key": 0, "value": ""})", "\"[setSystemConfig]Parameter value is invalid\"}", 515},
        {515, R"({"key": 0, "value": 4})", "\"[getSystemConfig]Parameter key is invalid\"}", 515},
        {515, R"({"value": "4"})", "\"[getSystemConfig]Parameter key is invalid\"}", 515},
        {515, R"({"key": 4, "value": "1"})",
         R"({"code": 9, "data": "", "errorName": "NotSupportedError", "errorMessage": "this key is readonly"})", 515},
        {515, R"({"key": 6, "value": "1"})",
         R"({"code": 9, "data": "", "errorName": "NotSupportedError", "errorMessage": "this key is readonly"})", 515},
        {515, R"({"key": 3, "value": "anything"})",
         R"({"code": 9, "data": "", "errorName": "NotSupportedError",
             "errorMessage": "setSystemConfig CONFIG_KEY_CHANNELBOUND_APPS_TICKER is not supported on 2017"})",
         515},
        {515, R"({"key": 5, "value": "1"})", "\"The value of key can not be found\"}", 515},
        {515, R"({"key": 52, "value": "1"})", "\"The value of key can not be found\"}", 515},
        {515, R"({"key": 99, "value": "1"})", "\"The value of key can not be found\"}", 515},
        {515, R"({"key": -3, "value": "1"})", "\"The value of key can not be found\"}", 515},
    };
    // data-service is reset to the case's stored value first, so after shows whether this write
    // alone touched it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        Json::Value partial;
        partial["settings"]["db/menu/system/data-service"] = c.stored;
        Merge(partial);
        const std::string answer = c.answer[0] == '"' ? kInvalid + c.answer : c.answer;
        // Every rejected case must leave the stored word unchanged, which the next check confirms
        // through after.
        EXPECT_EQ(Rsp("setSystemConfig", ParseJson(c.params)), ParseJson(answer));
        EXPECT_EQ(Observe("settings")["db/menu/system/data-service"], c.after);
    }

    // Row 51 is written the same way; a missing or failing store answers 26.
    Merge(ParseJson(R"({"settings": {"memory/org.vireo.emanual-app/active_category": 768}})"));
    EXPECT_EQ(Rsp("setSystemConfig", ParseJson(R"({"key": 51, "value": "7"})"))["code"], 0);
    // 768 is 0x300, so writing 7 gives 0x307 = 775.
    EXPECT_EQ(Observe("settings")["memory/org.vireo.emanual-app/active_category"], 775);
    Merge(ParseJson(R"({"settings": {"memory/org.vireo.emanual-app/active_category": null}})"));
    EXPECT_EQ(Rsp("setSystemConfig", ParseJson(R"({"key": 51, "value": "7"})")),
              ParseJson(kInvalid + "\"getVconfIntValue was failed\"}"));
    // data-service still holds 515 from the last case, so the read succeeds and the failing int
    // write produces this answer.
    Merge(ParseJson(R"({"failures": {"vconf_set_int": -1}})"));
    EXPECT_EQ(Rsp("setSystemConfig", ParseJson(R"({"key": 0, "value": "1"})")),
              ParseJson(kInvalid + "\"setSystemConfig was failed\"}"));
}

TEST_F(ProductInfoMediatorTest, ReadsMenuValues)
{
    const char kInvalid[] = R"({"code": 26, "data": "", "errorName": "InvalidValuesError",
                                "errorMessage": "[getSystemConfig]Parameter key is invalid"})";
    // A failed menu read answers only code 9999 and empty data, with no errorName or errorMessage,
    // and the whole object is compared.
    const char kFailed[] = R"({"code": 9999, "data": ""})";
    // The ticker answers "1" only for the exact stored string; a trailing space or other letter
    // case answers "0".
    const char kTicker[] = "db/menu/Portavo/Auto-Start_Settings/Channel-bound_Apps_Ticker";
    const struct {
        const char* key;
        Json::Value value;  // null: deleted
        const char* params;
        const char* answer;
    } cases[] = {
        {kTicker, "Channel-Bound Apps", R"({"propertyKey": 14})", R"({"code": 0, "data": "1"})"},
        {kTicker, "Channel-Bound Apps ", R"({"propertyKey": 14})", R"({"code": 0, "data": "0"})"},
        {kTicker, "channel-bound apps", R"({"propertyKey": 14})", R"({"code": 0, "data": "0"})"},
        {kTicker, Json::Value(), R"({"propertyKey": 14})", kFailed},
        {"db/setting/accessibility/tts", true, R"({"propertyKey": 15})", R"({"code": 0, "data": "1"})"},
        {"db/setting/accessibility/tts", false, R"({"propertyKey": 15})", R"({"code": 0, "data": "0"})"},
        {"db/setting/accessibility/tts", 1, R"({"propertyKey": 15})", kFailed},
        {"db/menu/subtitle/subtitlemode", 3, R"({"propertyKey": 17})", R"({"code": 0, "data": "3"})"},
        {"db/menu/caption/caption", Json::Value(), R"({"propertyKey": 0})", kFailed},
        {"db/menu/caption/caption", 0, R"({"propertyKey": 18})", kInvalid},
        {"db/menu/caption/caption", 0, R"({"propertyKey": -1})", kInvalid},
        {"db/menu/caption/caption", 0, R"({"propertyKey": true})", kInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " " + c.value.toStyledString());
        Json::Value partial;
        // Each case writes only its own key, so keys set by earlier cases keep their values.
        partial["settings"][c.key] = c.value;
        Merge(partial);
        EXPECT_EQ(Rsp("getMenuValue", ParseJson(c.params)), ParseJson(c.answer));
    }
}

TEST_F(ProductInfoMediatorTest, ListenerRequestsOnlyAcknowledge)
{
    const char kInvalid[] = R"({"code": 26, "data": "", "errorName": "InvalidValuesError",
                                "errorMessage": "Parameter propertyKey is invalid"})";
    // Add checks propertyKey against the table and rejects 56 and strings. Remove accepts any
    // integer, such as 99, but rejects a missing params.
    const struct {
        const char* func;
        const char* params;
        const char* answer;
    } cases[] = {
        {"addSystemConfigChangeListener", R"({"propertyKey": 1})", R"({"code": 0, "data": ""})"},
        {"addSystemConfigChangeListener", R"({"propertyKey": 56})", kInvalid},
        {"addSystemConfigChangeListener", R"({"propertyKey": "1"})", kInvalid},
        {"removeSystemConfigChangeListener", R"({"propertyKey": 1})", R"({"code": 0, "data": ""})"},
        {"removeSystemConfigChangeListener", R"({"propertyKey": 99})", R"({"code": 0, "data": ""})"},
        {"removeSystemConfigChangeListener", "null", kInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.func) + " " + c.params);
        EXPECT_EQ(Rsp(c.func, ParseJson(c.params)), ParseJson(c.answer));
    }
    // These func requests answer without registering anything, so row 1 is still unregistered
    // after an add with propertyKey 1.
    EXPECT_FALSE(Registration(1)["registered"].asBool());
}

TEST_F(ProductInfoMediatorTest, RegistersEachKeyWithTheStoreOnce)
{
    int nUser = 0;
    // Keys outside the table, 56 and -1, are refused.
    EXPECT_FALSE(Mediator()->m_AddSystemConfigChangeListener(56, &nUser));
    EXPECT_FALSE(Mediator()->m_AddSystemConfigChangeListener(-1, &nUser));
    EXPECT_FALSE(Mediator()->m_RemoveSystemConfigChangeListener(56, &nUser));

    EXPECT_TRUE(Mediator()->m_AddSystemConfigChangeListener(1, &nUser));
    // A second add of the same key succeeds, but the store still sees one notify registration, as
    // notify_calls shows.
    EXPECT_TRUE(Mediator()->m_AddSystemConfigChangeListener(1, &nUser));
    EXPECT_EQ(Registration(1)["notify_calls"], 1);
    EXPECT_TRUE(Registration(1)["registered"].asBool());

    // A change reaches the callback, which maps the path back to its key.
    Merge(ParseJson(R"({"settings": {"db/comss/countrycode": "CA"}})"));
    // The change arrives through the store's callback, so the test polls the log until the
    // conversion line shows up.
    EXPECT_TRUE(velttest::WaitFor([&] { return LogContains("Convert from db path[db/comss/countrycode] -> key[1]"); }));
    EXPECT_TRUE(LogContains("product info Key Change callback received for key : db/comss/countrycode"));

    EXPECT_TRUE(Mediator()->m_RemoveSystemConfigChangeListener(1, &nUser));
    // Removing twice likewise makes one ignore call and leaves key 1 unregistered.
    EXPECT_TRUE(Mediator()->m_RemoveSystemConfigChangeListener(1, &nUser));
    EXPECT_EQ(Registration(1)["ignore_calls"], 1);
    EXPECT_FALSE(Registration(1)["registered"].asBool());
}

TEST_F(ProductInfoMediatorTest, FailedRegistrationIsRetriedLater)
{
    int nUser = 0;
    Merge(ParseJson(R"({"failures": {"vconf_notify_key_changed": -3}})"));
    // A failing notify registration makes add return false; once the failure is cleared, the next
    // add registers.
    EXPECT_FALSE(Mediator()->m_AddSystemConfigChangeListener(2, &nUser));
    Merge(ParseJson(R"({"failures": {"vconf_notify_key_changed": null}})"));
    EXPECT_TRUE(Mediator()->m_AddSystemConfigChangeListener(2, &nUser));
    EXPECT_TRUE(Registration(2)["registered"].asBool());

    Merge(ParseJson(R"({"failures": {"vconf_ignore_key_changed": -3}})"));
    // A failing ignore call makes remove return false.
    EXPECT_FALSE(Mediator()->m_RemoveSystemConfigChangeListener(2, &nUser));
    Merge(ParseJson(R"({"failures": {"vconf_ignore_key_changed": null}})"));
    // The failed removal kept the store registration; leave none behind.
    EXPECT_TRUE(Mediator()->m_AddSystemConfigChangeListener(2, &nUser));
    EXPECT_TRUE(Mediator()->m_RemoveSystemConfigChangeListener(2, &nUser));
    EXPECT_FALSE(Registration(2)["registered"].asBool());
}

TEST_F(ProductInfoMediatorTest, CallbackWithoutUserDataStops)
{
    // With nullptr user data the callback logs and stops; with user data but a null key it logs
    // that it cannot get the key code.
    CVELTProductInfoMediator::m_PrdinfoChangedVconfCb(nullptr, nullptr);
    EXPECT_TRUE(LogContains("Invalid data pointer"));
    int nUser = 0;
    CVELTProductInfoMediator::m_PrdinfoChangedVconfCb(nullptr, &nUser);
    EXPECT_TRUE(LogContains("Fail to get key code"));
}

TEST_F(ProductInfoMediatorTest, ComposesTheMobileRecords)
{
    Merge(ParseJson(R"({"system_settings": {"string": {"10051": "UN55TU7000", "10065": "10001", "13": null}}})"));
    // Headend, device type, lineup, disclaimer agreement, ip-control and selected MVPD come from
    // the CVELTTVStatus singleton, so the test reads its current values instead of fixing them.
    CVELTTVStatus* pStatus = CVELTTVStatus::GetInstance();
    Json::Value expected;
    expected["psid"] = "7D4C2A9B0E1F3A5B6C7D8E9F0A1B2C3D";
    // Parts such as modelid, model and firmware are embedded as the same code/data objects their
    // own funcs answer.
    expected["modelid"] = ParseJson(R"({"code": 0, "data": "UN55TU7000"})");
    expected["model"] = ParseJson(R"({"code": -1, "data": "NotSupport"})");
    expected["duid"] = "MXCNKZUF4XQAB";
    expected["firemware"] = ParseJson(R"({"code": 0, "data": "T-KTMAKUCB-1250.3"})");
    expected["SmartTVServerVersion"] = ParseJson(R"({"code": 0, "data": "T-INFOLINK2024-1012"})");
    expected["headend"] = pStatus->GetHeadend();
    expected["devicetype"] = pStatus->GetDeviceType();
    expected["countrycode"] = "US";
    expected["lineup_id"] = pStatus->GetLineup();
    expected["language"] = "NONE";
    expected["zipcode"] = "10001";
    expected["pp-allow-view"] = pStatus->GetDisclaimeragrees();
    EXPECT_EQ(Rsp("getMobileZQInfo"), expected);

    const struct {
        Json::Value msoConfig;  // null: none stored
        int source;
    } cases[] = {
        {R"({"config": {"source": 4}})", 4},
        {"not json", -1},
        {R"({"config": {"source": "4"}})", -1},
        {R"({"config": 1})", -1},
        {"[1]", -1},
        {Json::Value(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msoConfig.toStyledString());
        Json::Value partial;
        partial["system_settings"]["string"]["10062"] = c.msoConfig;
        Merge(partial);
        Json::Value tune = Rsp("getMobileZQTuneInfo");
        EXPECT_EQ(tune["mso_config"], c.source);
        EXPECT_EQ(tune["is_ipcontrol"], pStatus->GetIs_ipcontrol());
        EXPECT_EQ(tune["selected_mvpd"], pStatus->GetSelected_mvpd());
        // The tune record has exactly these three members and nothing else.
        EXPECT_EQ(tune.size(), 3u);
    }
}

}  // namespace
