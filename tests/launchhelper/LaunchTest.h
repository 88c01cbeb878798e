// The default TV (its YouTube, Netflix and Amazon applications) plus web
// applications that each trip one check, without message catalogues, and
// helpers to send launch requests and pop-up replies and read what reached the
// platform.
#ifndef VELT_TESTS_LAUNCH_TEST_H
#define VELT_TESTS_LAUNCH_TEST_H

#include <json/json.h>

#include <string>
#include <vector>

#include "TvTestSupport.h"

namespace velttest {

class LaunchTest : public TvTest {
protected:
    void SetUp() override;

    // Sends a request object (JSON text) to the launch entry point.
    Json::Value Launch(const std::string& request);
    Json::Value Send(const Json::Value& request, const std::string& caller = "org.example.caller");
    // A pop-up reply from the pop-up bridge; button < 0 leaves "button" out.
    Json::Value Reply(const std::string& popup, int button);

    // Launcher records of the pop-up bridge, in order.
    std::vector<Json::Value> BridgeBundles();
    // "popup_detail" of every bridge launch, in order.
    std::vector<std::string> PopupDetails();
    // Launcher records of every other application.
    std::vector<Json::Value> AppLaunches();
};

// {"result": r, "desc": d} plus "appId" and the usage record {"update", "login", "gamepad"}.
Json::Value Answer(int result, const char* desc, const std::string& appId, int update = 0, int login = 0);

}  // namespace velttest

#endif
