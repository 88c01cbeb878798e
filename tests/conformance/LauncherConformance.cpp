// aul.h: a launch answers a process id, the application is then running with
// a status, the walk of running applications lists it, terminating ends it.
#include <aul.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformAdapter.h"

namespace veltconformance {
namespace {

struct Running {
    std::string appid;
    int pid;
};

// Records each running application's id, with an empty string in place of a null id, together with
// its pid.
int CollectRunning(const aul_app_info* info, void* data)
{
    static_cast<std::vector<Running>*>(data)->push_back({info->appid != nullptr ? info->appid : "", info->pid});
    return 0;
}

std::vector<Running> RunningApps()
{
    std::vector<Running> apps;
    EXPECT_EQ(aul_app_get_running_app_info(CollectRunning, &apps), AUL_R_OK);
    return apps;
}

// Requires both the id and the pid to match, so another instance of the same application does not
// count.
bool Lists(const std::vector<Running>& apps, const std::string& appid, int pid)
{
    for (const Running& app : apps) {
        if (app.appid == appid && app.pid == pid) {
            return true;
        }
    }
    return false;
}

TEST(Launcher, LaunchedApplicationRunsUntilTerminated)
{
    const std::string& appid = State().strNativeAppId;
    // The launch must answer a positive process id.
    const int pid = aul_launch_app(appid.c_str(), nullptr);
    ASSERT_GT(pid, 0) << "aul_launch_app answers a process id";
    // The status must be at least STATUS_LAUNCHING right after the launch.
    EXPECT_GE(aul_app_get_status(appid.c_str()), STATUS_LAUNCHING);
    EXPECT_TRUE(Lists(RunningApps(), appid, pid));

    EXPECT_EQ(aul_terminate_pid(pid), AUL_R_OK);
    // The status is checked with no wait, so the application must already be gone when
    // aul_terminate_pid returns: the status is -1 and the walk no longer lists it.
    EXPECT_EQ(aul_app_get_status(appid.c_str()), -1) << "still running after aul_terminate_pid";
    EXPECT_FALSE(Lists(RunningApps(), appid, pid));
    // An empty application id must give a negative answer instead of a pid.
    EXPECT_LT(aul_launch_app("", nullptr), 0);
}

}  // namespace
}  // namespace veltconformance
