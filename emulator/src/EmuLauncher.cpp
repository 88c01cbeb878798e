// The application launcher (aul) and its "launcher" section:
// {"running": [{"appid", "pkg_name", "pid", "status"}], "next_pid": n}.
// Launches answer a new process id and take the focus; the walk hands out a
// snapshot, so its callback may terminate applications.
#include "EmuLauncher.h"

#include "EmuBundle.h"
#include "EmuCallLog.h"
#include "EmuFailures.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <aul.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace veltemu {
namespace {

// The first pid handed out after a Load, and the value NewPidLocked wraps back to.
const int kDefaultNextPid = 1000;

struct RunningApp {
    std::string appid;
    std::string pkgName;
    int pid;
    // Holds one of aul's STATUS_ values.
    int status;
};

// m_mutex guards the running list, the next pid and both call logs. Each public method takes it
// once, and the Locked helpers expect it to be held already.
class LauncherSection : public EmuSection {
public:
    LauncherSection() { Apply(EmuDefaultSection("launcher"), EmuApply::Load); }

    const char* Name() const override { return "launcher"; }

    // Only checks and returns false at the first problem. Each entry needs appid and pid, and a
    // pid repeated within the array is rejected, since aul_terminate_pid finds apps by pid.
    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path, {"running", "next_pid"}, error)) {
            return false;
        }
        if (value.isMember("next_pid") &&
            !EmuExpectInt(value["next_pid"], EmuMemberPath(path, "next_pid"), error, 1)) {
            return false;
        }
        if (!value.isMember("running")) {
            return true;
        }
        const Json::Value& running = value["running"];
        const std::string runningPath = EmuMemberPath(path, "running");
        if (running.type() != Json::arrayValue) {
            return EmuInvalid(runningPath, "expected an array", error);
        }
        std::set<int> pids;
        for (Json::ArrayIndex i = 0; i < running.size(); ++i) {
            const Json::Value& app = running[i];
            const std::string appPath = EmuIndexPath(runningPath, i);
            if (!EmuExpectMembers(app, appPath, {"appid", "pkg_name", "pid", "status"}, error)) {
                return false;
            }
            for (const char* required : {"appid", "pid"}) {
                if (!app.isMember(required)) {
                    return EmuInvalid(EmuMemberPath(appPath, required), "missing", error);
                }
            }
            if (!EmuExpectString(app["appid"], EmuMemberPath(appPath, "appid"), error) ||
                (app.isMember("pkg_name") &&
                 !EmuExpectString(app["pkg_name"], EmuMemberPath(appPath, "pkg_name"), error)) ||
                !EmuExpectInt(app["pid"], EmuMemberPath(appPath, "pid"), error, 1) ||
                (app.isMember("status") && !EmuExpectInt(app["status"], EmuMemberPath(appPath, "status"),
                                                         error, STATUS_LAUNCHING, STATUS_TERMINATE))) {
                return false;
            }
            // aul_launch_app rejects an empty appid, so such an entry could never be launched
            // again or matched.
            if (app["appid"].asString().empty()) {
                return EmuInvalid(EmuMemberPath(appPath, "appid"), "empty application id", error);
            }
            if (!pids.insert(app["pid"].asInt()).second) {
                return EmuInvalid(EmuMemberPath(appPath, "pid"), "duplicate process id", error);
            }
        }
        return true;
    }

    // Load first resets to the defaults, so members that are left out fall back to them; any other
    // mode changes only the members present. Expects a value that has passed Validate.
    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            m_running.clear();
            m_nextPid = kDefaultNextPid;
        }
        if (!value.isObject()) {
            return;
        }
        if (value.isMember("running")) {
            // A given "running" replaces the whole list rather than merging into it.
            m_running.clear();
            for (const Json::Value& app : value["running"]) {
                m_running.push_back(RunningApp{app["appid"].asString(),
                                               app.get("pkg_name", app["appid"]).asString(),
                                               app["pid"].asInt(),
                                               app.get("status", STATUS_BG).asInt()});
            }
        }
        // Not checked against the running pids; NewPidLocked skips any pid that is in use.
        if (value.isMember("next_pid")) {
            m_nextPid = value["next_pid"].asInt();
        }
    }

    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_launches.Clear();
        m_terminations.Clear();
    }

    std::vector<std::string> ObserveNames() const override
    {
        return {"launches", "terminations", "running"};
    }

    // Any name other than "launches" or "terminations" answers the running list.
    bool Observe(const std::string& name, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (name == "launches") {
            *value = m_launches.ToJson();
        } else if (name == "terminations") {
            *value = m_terminations.ToJson();
        } else {
            *value = Json::Value(Json::arrayValue);
            for (const RunningApp& app : m_running) {
                Json::Value item;
                item["appid"] = app.appid;
                item["pkg_name"] = app.pkgName;
                item["pid"] = app.pid;
                item["status"] = app.status;
                value->append(item);
            }
        }
        return true;
    }

    // The result is the injected failure code when failed is set, AUL_R_EINVAL for a null or empty
    // appid, and otherwise the pid. The record stores it under "pid" only for a successful launch
    // and under "error" for everything else.
    int Launch(const char* appid, bundle* kb, int failure, bool failed)
    {
        Json::Value record;
        record["appid"] = appid != nullptr ? appid : "";
        record["bundle"] = EmuBundleToJson(kb);
        std::lock_guard<std::mutex> lock(m_mutex);
        int result = failed ? failure : AUL_R_EINVAL;
        if (!failed && appid != nullptr && appid[0] != '\0') {
            result = LaunchLocked(appid);
        }
        record[!failed && result > 0 ? "pid" : "error"] = result;
        m_launches.Add(record);
        return result;
    }

    // A copy, so the caller can walk it without holding the lock.
    std::vector<RunningApp> Snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_running;
    }

    // When failed is set, the search is skipped and the injected code is recorded. An unknown pid
    // gives AUL_R_EINVAL and a record with no appid.
    int Terminate(int pid, int failure, bool failed)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Json::Value record;
        record["pid"] = pid;
        int result = failed ? failure : AUL_R_EINVAL;
        for (auto it = m_running.begin(); !failed && it != m_running.end(); ++it) {
            if (it->pid == pid) {
                record["appid"] = it->appid;
                m_running.erase(it);
                result = AUL_R_OK;
                break;
            }
        }
        record["result"] = result;
        m_terminations.Add(record);
        return result;
    }

    // Answers -1 for a null appid or an app that is not running.
    int Status(const char* appid) const
    {
        if (appid == nullptr) {
            return -1;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const RunningApp& app : m_running) {
            if (app.appid == appid) {
                return app.status;
            }
        }
        return -1;
    }

    // With restart, the old entry is removed first, so LaunchLocked adds a fresh one with a new
    // pid; without restart, a running app only takes the focus.
    int Start(const std::string& appid, bool restart)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (restart) {
            RemoveLocked(appid);
        }
        return LaunchLocked(appid);
    }

    void Stop(const std::string& appid)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        RemoveLocked(appid);
    }

private:
    // Removes only the first entry with this appid; Validate does not forbid repeated appids.
    void RemoveLocked(const std::string& appid)
    {
        for (auto it = m_running.begin(); it != m_running.end(); ++it) {
            if (it->appid == appid) {
                m_running.erase(it);
                return;
            }
        }
    }

    // An application already running is brought to the front with its own pid.
    int LaunchLocked(const std::string& appid)
    {
        // Every other focused app drops to STATUS_BG. When the appid appears more than once, the
        // last match is taken.
        RunningApp* target = nullptr;
        for (RunningApp& app : m_running) {
            if (app.appid == appid) {
                target = &app;
            } else if (app.status == STATUS_FOCUS) {
                app.status = STATUS_BG;
            }
        }
        if (target != nullptr) {
            target->status = STATUS_FOCUS;
            return target->pid;
        }
        // A new app gets its appid as its package name.
        m_running.push_back(RunningApp{appid, appid, NewPidLocked(), STATUS_FOCUS});
        return m_running.back().pid;
    }

    // Counts up from m_nextPid, wraps from 4000000 to kDefaultNextPid, and skips pids in use. With
    // m_nextPid 1000 and pid 1000 running, it returns 1001 and leaves m_nextPid at 1002.
    int NewPidLocked()
    {
        for (;;) {
            int pid = m_nextPid;
            m_nextPid = m_nextPid < 4000000 ? m_nextPid + 1 : kDefaultNextPid;
            bool used = false;
            for (const RunningApp& app : m_running) {
                used = used || app.pid == pid;
            }
            if (!used) {
                return pid;
            }
        }
    }

    mutable std::mutex m_mutex;
    std::vector<RunningApp> m_running;
    int m_nextPid = kDefaultNextPid;
    EmuCallLog m_launches;
    EmuCallLog m_terminations;
};

LauncherSection& Section()
{
    // Created on the first call and never destroyed, so aul calls made while the process exits
    // still find it.
    static auto* section = new LauncherSection();
    return *section;
}

}  // namespace

EmuSection& EmuLauncherSection() { return Section(); }

int EmuLauncherStart(const std::string& appid, bool restart) { return Section().Start(appid, restart); }

void EmuLauncherStop(const std::string& appid) { Section().Stop(appid); }

}  // namespace veltemu

extern "C" {

int aul_launch_app(const char* appid, bundle* kb)
{
    int code = 0;
    // An injected failure is still passed on, so that the failed launch is recorded.
    bool failed = veltemu::EmuFailed(__func__, &code);
    return veltemu::Section().Launch(appid, kb, code, failed);
}

int aul_app_get_running_app_info(aul_app_info_iter_fn iter_fn, void* user_param)
{
    int code = 0;
    // An injected failure returns before any callback runs.
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    if (iter_fn == nullptr) {
        return AUL_R_EINVAL;
    }
    // The callback runs on a copy with no lock held: it may terminate, launch
    // or walk again. Its return value does not stop the walk.
    std::vector<veltemu::RunningApp> apps = veltemu::Section().Snapshot();
    for (veltemu::RunningApp& app : apps) {
        // path and the strings in info belong to this loop pass, so their pointers are valid only
        // during the callback.
        std::string path = "/usr/apps/" + app.pkgName + "/bin/" + app.appid;
        aul_app_info info;
        info.pid = app.pid;
        info.pkg_name = app.pkgName.data();
        info.app_path = path.data();
        info.appid = app.appid.data();
        info.pkgid = app.pkgName.data();
        info.status = app.status;
        iter_fn(&info, user_param);
    }
    return AUL_R_OK;
}

int aul_terminate_pid(int pid)
{
    int code = 0;
    bool failed = veltemu::EmuFailed(__func__, &code);
    return veltemu::Section().Terminate(pid, code, failed);
}

int aul_app_get_status(const char* appid)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return veltemu::Section().Status(appid);
}

}  // extern "C"
