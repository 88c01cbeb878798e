/*
 * Fixture helpers for the launch tests. SetUp loads a TV profile of installed web apps after the
 * base setup. Launch parses request text, and Send hands it to the launch helper singleton as an
 * ordinary caller; Reply sends a pop-up answer under the bridge's id. What reached the platform is
 * read from the recorded launches, which BridgeBundles and AppLaunches split by whether the app id
 * is the bridge's. Answer builds the expected reply object.
 */
#include "LaunchTest.h"

#include <VELTLaunchHelper.h>

namespace velttest {

namespace {

const char kBridge[] = "com.zelmora.tv.qixLaunchBridge";

// Most web apps set one flag each for a launch check (login, update, age limit, premium game);
// org.example.gone sets three.
const char kProfile[] = R"({
  "catalogue": {"velt": false, "dov": false},
  "signin": {"login_state": 1, "delay_ms": 10},
  "web_apps": {"delay_ms": 10, "installed": {
    "111299001912": {"metadata": {"/tv/metadata/launch_search_v.link": "v="}},
    "org.example.plain": {"app_title": "Plain"},
    "org.example.search": {"app_title": "Search",
                           "metadata": {"/tv/metadata/search.format": "page=%%CONTENT_ID%%&src=%%CONTENT_ID%%"}},
    "org.example.login": {"app_title": "Login", "is_need_login": 1},
    "org.example.update": {"app_title": "Update", "is_need_update": 1, "app_size": 1048576},
    "org.example.adult": {"app_title": "Adult", "app_age_limit": 18},
    "org.example.teen": {"app_title": "Teen", "app_age_limit": 17},
    "org.example.game": {"app_title": "Game", "is_premium_game": 2},
    "org.example.casual": {"app_title": "Casual", "is_premium_game": 1},
    "org.example.gone": {"app_title": "Gone", "is_need_uninstall": 1, "is_need_login": 1, "is_need_update": 1}
  }}
})";

}  // namespace

void LaunchTest::SetUp()
{
    TvTest::SetUp();
    // The first instance of the process resolves the Amazon and Netflix ids from this TV.
    LoadProfile(ParseJson(kProfile));
}

Json::Value LaunchTest::Launch(const std::string& request)
{
    return Send(ParseJson(request));
}

Json::Value LaunchTest::Send(const Json::Value& request, const std::string& caller)
{
    action act;
    act.strCaller = caller;
    act.jsonRequest = request;
    return CVELTLaunchHelper::GetInstance()->CallAPI(act);
}

Json::Value LaunchTest::Reply(const std::string& popup, int button)
{
    Json::Value request(Json::objectValue);
    request["popup"] = popup;
    // A negative button leaves the member out, which the reply tests expect to be answered as a
    // timeout or an abnormal case.
    if (button >= 0) {
        request["button"] = button;
    }
    return Send(request, kBridge);
}

std::vector<Json::Value> LaunchTest::BridgeBundles()
{
    std::vector<Json::Value> bundles;
    for (const Json::Value& launch : Observe("launches")) {
        if (launch["appid"] == kBridge) {
            bundles.push_back(launch["bundle"]);
        }
    }
    return bundles;
}

std::vector<std::string> LaunchTest::PopupDetails()
{
    std::vector<std::string> details;
    for (const Json::Value& bundle : BridgeBundles()) {
        // A bundle without popup_detail adds an empty string, so the result always has one entry
        // per bridge launch.
        details.push_back(bundle.get("popup_detail", "").asString());
    }
    return details;
}

std::vector<Json::Value> LaunchTest::AppLaunches()
{
    std::vector<Json::Value> launches;
    for (const Json::Value& launch : Observe("launches")) {
        if (launch["appid"] != kBridge) {
            launches.push_back(launch);
        }
    }
    return launches;
}

Json::Value Answer(int result, const char* desc, const std::string& appId, int update, int login)
{
    Json::Value answer(Json::objectValue);
    answer["result"] = result;
    // A null desc leaves desc out of the expected answer.
    if (desc != nullptr) {
        answer["desc"] = desc;
    }
    answer["appId"] = appId;
    answer["kpi"]["update"] = update;
    answer["kpi"]["login"] = login;
    // Gamepad usage is always expected to be 0.
    answer["kpi"]["gamepad"] = 0;
    return answer;
}

}  // namespace velttest
