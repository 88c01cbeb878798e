// The web-application manager (was) and its "web_apps" section:
// {"delay_ms", "progress_steps", "app_info_throws", "installed": {app id: app}}.
// An app is its record (the JSON keys of the launching code) plus "metadata",
// "update_result" and "uninstall_result". Launch, update and uninstall answer
// through the callback on the TV's "velt-tv-was" thread; an uninstalled
// application leaves the installed set, an updated one needs no more update.
// Any thread; guarded by the section's mutex, never held while a callback runs.
#include "EmuAnswers.h"
#include "EmuCallLog.h"
#include "EmuFailures.h"
#include "EmuLauncher.h"
#include "EmuLifecycle.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <was.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace veltemu {
namespace {

// Used when the profile gives no delay_ms, and restored on every Load.
const int kDefaultDelayMs = 100;
// The upper bound Validate puts on delay_ms: 600000 ms is ten minutes.
const int kMaxDelayMs = 600000;

// Places one char-array member of was_app_info_s; size counts the terminator, so the longest value
// it takes is size - 1 characters.
struct StringField {
    const char* name;  // JSON key (profile and library)
    std::size_t offset;
    std::size_t size;
    // Used by RecordJson and FillRecord when the app omits this key.
    const char* fallback;
};

// Places one int member of was_app_info_s; its JSON key is the member's own name.
struct IntField {
    const char* name;
    std::size_t offset;
    int fallback;
};

// The JSON key is given apart from the member, so the two can differ, as "app_vireo_id" does for
// app_platform_id.
#define VELT_WAS_STRING(key, field, fallback) \
    StringField{key, offsetof(was_app_info_s, field), sizeof(was_app_info_s::field), fallback}
// #field turns the member name into its JSON key, so key and member never differ.
#define VELT_WAS_INT(field, fallback) IntField{#field, offsetof(was_app_info_s, field), fallback}

// The record, as data: JSON key, place in was_app_info_s, value when the profile omits it.
const StringField kStringFields[] = {
    VELT_WAS_STRING("app_title", app_title, ""),
    VELT_WAS_STRING("app_installed_path", app_installed_path, ""),
    VELT_WAS_STRING("app_icon_path", app_icon_path, ""),
    VELT_WAS_STRING("app_panel_icon_path", app_panel_icon_path, ""),
    VELT_WAS_STRING("app_version", app_version, "1.0.0"),
    VELT_WAS_STRING("install_date", install_date, ""),
    VELT_WAS_STRING("app_vireo_id", app_platform_id, ""),
    VELT_WAS_STRING("app_package_name", app_package_name, ""),
    VELT_WAS_STRING("app_widget_category", app_widget_category, ""),
    VELT_WAS_STRING("app_runtitle", app_runtitle, ""),
    VELT_WAS_STRING("type", type, "webapp"),
    VELT_WAS_STRING("app_firstscreen_icon_path", app_firstscreen_icon_path, ""),
    VELT_WAS_STRING("gamepad", gamepad, ""),
};

// installState, is_network, is_removable and is_display default to 1, every other int field to 0.
const IntField kIntFields[] = {
    VELT_WAS_INT(app_size, 0), VELT_WAS_INT(use_count, 0), VELT_WAS_INT(app_index, 0),
    VELT_WAS_INT(app_featured, 0), VELT_WAS_INT(app_type, 0), VELT_WAS_INT(installState, 1),
    VELT_WAS_INT(is_hidden, 0), VELT_WAS_INT(is_support_voice, 0), VELT_WAS_INT(is_support_gesture, 0),
    VELT_WAS_INT(is_network, 1), VELT_WAS_INT(is_removable, 1), VELT_WAS_INT(is_display, 1),
    VELT_WAS_INT(is_lock, 0), VELT_WAS_INT(is_premium_game, 0), VELT_WAS_INT(is_need_login, 0),
    VELT_WAS_INT(is_need_update, 0), VELT_WAS_INT(installed_source_type, 0), VELT_WAS_INT(is_updated, 0),
    VELT_WAS_INT(is_ticker, 0), VELT_WAS_INT(is_multi_screen2, 0), VELT_WAS_INT(is_multi_tasking, 0),
    VELT_WAS_INT(is_usb_app, 0), VELT_WAS_INT(is_age_auth, 0), VELT_WAS_INT(app_age_limit, 0),
    VELT_WAS_INT(use_gamepad, 0), VELT_WAS_INT(is_need_uninstall, 0),
};

#undef VELT_WAS_STRING
#undef VELT_WAS_INT

// Linear search by JSON key; nullptr when name is not a string field of the record. FindInt does
// the same for the int fields.
const StringField* FindString(const std::string& name)
{
    for (const StringField& f : kStringFields) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

const IntField* FindInt(const std::string& name)
{
    for (const IntField& f : kIntFields) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

bool ValidateApp(const std::string& id, const Json::Value& app, const std::string& path, std::string* error)
{
    // The id must be non-empty and shorter than WAS_APP_ID_LEN, which leaves room for the
    // terminator of the was_app_info_s copy.
    if (id.empty() || id.size() >= WAS_APP_ID_LEN) {
        return EmuInvalid(path, "an application id has 1 to 127 characters", error);
    }
    // A null app is accepted because Apply takes it as removal of that id.
    if (app.isNull()) {
        return true;  // not installed
    }
    if (!EmuExpectObject(app, path, error)) {
        return false;
    }
    for (const std::string& name : app.getMemberNames()) {
        const std::string memberPath = EmuMemberPath(path, name);
        const Json::Value& value = app[name];
        if (const StringField* f = FindString(name)) {
            if (!EmuExpectString(value, memberPath, error)) {
                return false;
            }
            // Example: a field of 64 bytes accepts at most 63 characters, which is the bound
            // FillRecord relies on.
            if (value.asString().size() >= f->size) {
                return EmuInvalid(memberPath, "longer than " + std::to_string(f->size - 1) + " characters",
                                  error);
            }
        } else if (FindInt(name) != nullptr || name == "update_result" || name == "uninstall_result") {
            if (!EmuExpectInt(value, memberPath, error)) {
                return false;
            }
        } else if (name == "metadata") {
            if (!EmuExpectObject(value, memberPath, error)) {
                return false;
            }
            for (const std::string& key : value.getMemberNames()) {
                // A metadata value is a string or null; null makes a key that is found but has no
                // value.
                if (!value[key].isNull() && !EmuExpectString(value[key], EmuMemberPath(memberPath, key), error)) {
                    return false;
                }
            }
        } else {
            return EmuInvalid(memberPath, "unknown member", error);
        }
    }
    return true;
}

// The record as the launching code reads it, from an app of the profile.
Json::Value RecordJson(const std::string& id, const Json::Value& app)
{
    // app_id comes from the map key, and every string and int field is filled from the app or its
    // fallback; metadata and the two results are left out.
    Json::Value record(Json::objectValue);
    record["app_id"] = id;
    for (const StringField& f : kStringFields) {
        record[f.name] = app.get(f.name, f.fallback);
    }
    for (const IntField& f : kIntFields) {
        record[f.name] = app.get(f.name, f.fallback);
    }
    return record;
}

void FillRecord(const std::string& id, const Json::Value& app, was_app_info_s* info)
{
    // Zeroing first gives every string its terminator, since the strncpy calls below copy at most
    // size - 1 bytes.
    std::memset(info, 0, sizeof(*info));
    std::strncpy(info->app_id, id.c_str(), sizeof(info->app_id) - 1);
    auto* base = reinterpret_cast<char*>(info);
    for (const StringField& f : kStringFields) {
        std::string value = app.get(f.name, f.fallback).asString();
        std::strncpy(base + f.offset, value.c_str(), f.size - 1);  // validated to fit
    }
    for (const IntField& f : kIntFields) {
        int value = app.get(f.name, f.fallback).asInt();
        // The int is copied bytewise to its offset, so no char pointer is cast to int*.
        std::memcpy(base + f.offset, &value, sizeof(value));
    }
}

// "https://host/tv/metadata/x" -> "/tv/metadata/x"; "" when the key has no host part.
std::string KeyPath(const std::string& key)
{
    // A key with no "://" has no host part and gives "".
    std::size_t scheme = key.find("://");
    if (scheme == std::string::npos) {
        return "";
    }
    std::size_t slash = key.find('/', scheme + 3);
    return slash == std::string::npos ? "" : key.substr(slash);
}

// Maps null to "" so the JSON records always hold strings.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

class WebAppsSection : public EmuSection {
public:
    WebAppsSection()
    {
        // Starts from the web_apps defaults as a Load; the shutdown step stops the answer thread,
        // and calling Section() inside it reaches this same object.
        Apply(EmuDefaultSection("web_apps"), EmuApply::Load);
        EmuRegisterShutdownStep([] { Section().m_answers.Stop(); });
    }

    static WebAppsSection& Section()
    {
        static auto* section = new WebAppsSection();  // never destroyed
        return *section;
    }

    const char* Name() const override { return "web_apps"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        // Every member is optional; only these four names are allowed.
        if (!EmuExpectMembers(value, path, {"delay_ms", "progress_steps", "app_info_throws", "installed"},
                              error)) {
            return false;
        }
        if (value.isMember("delay_ms") &&
            !EmuExpectInt(value["delay_ms"], EmuMemberPath(path, "delay_ms"), error, 0, kMaxDelayMs)) {
            return false;
        }
        if (value.isMember("progress_steps")) {
            const Json::Value& steps = value["progress_steps"];
            const std::string stepsPath = EmuMemberPath(path, "progress_steps");
            if (steps.type() != Json::arrayValue) {
                return EmuInvalid(stepsPath, "expected an array", error);
            }
            // previous starts at 0, so each step lies between the previous step plus one and 99:
            // [30,60,90] passes, while [30,30] fails at index 1, where 31 to 99 is expected. An
            // empty array is accepted and gives no progress events.
            int previous = 0;
            for (Json::ArrayIndex i = 0; i < steps.size(); ++i) {
                if (!EmuExpectInt(steps[i], EmuIndexPath(stepsPath, i), error, previous + 1, 99)) {
                    return false;
                }
                previous = steps[i].asInt();
            }
        }
        // Null is accepted; Apply takes it as "do not throw".
        const Json::Value& throws = value.get("app_info_throws", Json::Value());
        if (!throws.isNull() && !EmuExpectString(throws, EmuMemberPath(path, "app_info_throws"), error)) {
            return false;
        }
        if (!value.isMember("installed")) {
            return true;
        }
        const Json::Value& installed = value["installed"];
        const std::string installedPath = EmuMemberPath(path, "installed");
        if (!EmuExpectObject(installed, installedPath, error)) {
            return false;
        }
        for (const std::string& id : installed.getMemberNames()) {
            if (!ValidateApp(id, installed[id], EmuMemberPath(installedPath, id), error)) {
                return false;
            }
        }
        return true;
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A Load resets to the defaults before applying value, so omitted members fall back; a
        // Merge builds on the current state.
        if (mode == EmuApply::Load) {
            m_apps.clear();
            m_delayMs = kDefaultDelayMs;
            m_steps = {30, 60, 90};
            m_throws.clear();
        }
        // A value that is not an object leaves things as they are, which after a Load means the
        // defaults.
        if (!value.isObject()) {
            return;
        }
        if (value.isMember("delay_ms")) {
            m_delayMs = value["delay_ms"].asInt();
        }
        if (value.isMember("progress_steps")) {
            m_steps.clear();
            for (const Json::Value& step : value["progress_steps"]) {
                m_steps.push_back(step.asInt());
            }
        }
        if (value.isMember("app_info_throws")) {
            m_throws = value["app_info_throws"].isNull() ? "" : value["app_info_throws"].asString();
        }
        // A missing "installed" gives null, whose member list is empty, so the loop does nothing.
        const Json::Value& installed = value.get("installed", Json::Value());
        for (const std::string& id : installed.getMemberNames()) {
            const Json::Value& app = installed[id];
            // Null uninstalls; in a Merge an app already present is overlaid member by member, and
            // otherwise the given app replaces any earlier one whole.
            if (app.isNull()) {
                m_apps.erase(id);
            } else if (mode == EmuApply::Merge && m_apps.count(id) != 0) {
                m_apps[id] = EmuOverlay(m_apps[id], app);
            } else {
                m_apps[id] = app;
            }
        }
    }

    void ClearRecords() override
    {
        // Cancelled before the lock is taken, because queued steps lock m_mutex themselves in
        // Notify and Finish. Clearing m_pending stops a change that never reaches Finish from
        // keeping its id busy.
        m_answers.Cancel();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.clear();
        m_launches.Clear();
        m_actions.Clear();
        m_events.Clear();
        m_metadataQueries.Clear();
    }

    std::vector<std::string> ObserveNames() const override
    {
        return {"installed_apps", "web_launches", "web_app_actions", "web_app_events", "metadata_queries"};
    }

    // Any name other than the first four answers with the metadata queries.
    bool Observe(const std::string& name, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each app is shown as its full record, fallbacks included.
        if (name == "installed_apps") {
            *value = Json::Value(Json::objectValue);
            for (const auto& entry : m_apps) {
                (*value)[entry.first] = RecordJson(entry.first, entry.second);
            }
        } else if (name == "web_launches") {
            *value = m_launches.ToJson();
        } else if (name == "web_app_actions") {
            *value = m_actions.ToJson();
        } else if (name == "web_app_events") {
            *value = m_events.ToJson();
        } else {
            *value = m_metadataQueries.ToJson();
        }
        return true;
    }

    int AppInfo(const char* appId, was_app_info_s* info)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The throw comes ahead of the argument checks, so every call fails while it is set; the
        // lock_guard releases m_mutex as the exception unwinds.
        if (!m_throws.empty()) {
            // The library's exception path: the database query itself fails.
            throw std::runtime_error(m_throws);
        }
        if (appId == nullptr || info == nullptr) {
            return WAS_ERROR_INVALID_PARAMETER;
        }
        auto it = m_apps.find(appId);
        if (it == m_apps.end()) {
            return WAS_ERROR_NOT_INSTALLED;
        }
        FillRecord(it->first, it->second, info);
        return WAS_ERROR_NONE;
    }

    int AppIdByRuntitle(const char* runtitle, char** appId) const
    {
        if (runtitle == nullptr || appId == nullptr) {
            return WAS_ERROR_INVALID_PARAMETER;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_apps) {
            // The first match in id order wins, since m_apps is a std::map; an app without
            // app_runtitle counts as "", so runtitle "" matches it. *appId is a strdup copy that
            // the caller frees.
            if (entry.second.get("app_runtitle", "").asString() == runtitle) {
                *appId = strdup(entry.first.c_str());
                return WAS_ERROR_NONE;
            }
        }
        return WAS_ERROR_NOT_INSTALLED;
    }

    int MetadataKey(const char* key, const char* appId, char** value)
    {
        // Only a null value is refused; a null key or appId is still recorded and answers
        // WAS_FALSE.
        if (value == nullptr) {
            return WAS_ERROR_INVALID_PARAMETER;
        }
        *value = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        Json::Value query;
        query["key"] = Text(key);
        query["app_id"] = Text(appId);
        int result = WAS_FALSE;
        auto it = key != nullptr && appId != nullptr ? m_apps.find(appId) : m_apps.end();
        if (it != m_apps.end()) {
            const Json::Value& metadata = it->second.get("metadata", Json::Value());
            const Json::Value* found = metadata.isObject() ? metadata.find(key, key + std::strlen(key)) : nullptr;
            std::string path = KeyPath(key);
            if (found == nullptr && !path.empty()) {
                found = metadata.find(path.data(), path.data() + path.size());
            }
            if (found != nullptr) {
                result = WAS_TRUE;
                // A null metadata value gives WAS_TRUE with *value left nullptr.
                if (!found->isNull()) {
                    *value = strdup(found->asCString());
                }
                query["value"] = *found;
            }
        }
        query["result"] = result;
        // Every query is recorded, found or not, with its result.
        m_metadataQueries.Add(query);
        return result;
    }

    int Launch(const char* function, bool restart, const char* appId, const char* payload, const char* caller,
               was_notify_cb cb, void* userData, bool failed, int failure)
    {
        Json::Value record;
        record["function"] = function;
        record["app_id"] = Text(appId);
        record["payload"] = Text(payload);
        record["caller_id"] = Text(caller);
        record["callback"] = cb != nullptr;
        int result = failed ? failure : WAS_ERROR_NONE;
        // An injected failure takes precedence; then a null id gives WAS_ERROR_INVALID_PARAMETER
        // and an unknown one WAS_ERROR_NOT_INSTALLED. Installed locks m_mutex itself, so it runs
        // before this method takes the lock.
        if (!failed && (appId == nullptr || !Installed(appId))) {
            result = appId == nullptr ? WAS_ERROR_INVALID_PARAMETER : WAS_ERROR_NOT_INSTALLED;
        }
        if (result == WAS_ERROR_NONE) {
            // The launcher is started with no lock held, and a pid is recorded only for an
            // accepted launch.
            record["pid"] = EmuLauncherStart(appId, restart);
        }
        record["result"] = result;
        int delayMs = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_launches.Add(record);
            delayMs = m_delayMs;
        }
        if (result == WAS_ERROR_NONE && cb != nullptr) {
            // The id is copied so the queued step keeps no pointer from the caller; after the
            // delay it sends one WAS_EVENT_LAUNCH with progress 100.
            std::string id = appId;
            m_answers.Post(delayMs, {[this, id, cb, userData] { Notify(cb, userData, id, WAS_EVENT_LAUNCH, 100, 0); }});
        }
        return result;
    }

    // Update (uninstall false) or uninstall; accepted requests report through cb.
    int Change(bool uninstall, const was_app_id_s& app, was_notify_cb cb, void* userData, bool failed, int failure)
    {
        // strnlen stops at the end of the array, so an id with no terminator is read no further
        // and, having the array's full length, is refused below.
        std::string id(app.app_id, strnlen(app.app_id, sizeof(app.app_id)));
        Json::Value record;
        record["action"] = uninstall ? "uninstall" : "update";
        record["app_id"] = id;
        record["type"] = app.type;
        record["callback"] = cb != nullptr;
        // Held to the end, Post included, so the busy check and the insert into m_pending happen
        // together: a second request for an id already under way gets WAS_ERROR_BUSY.
        std::lock_guard<std::mutex> lock(m_mutex);
        int result = failed ? failure : WAS_ERROR_NONE;
        if (!failed) {
            if (app.type != WAS_APP_ID_TYPE_APP_ID || id.size() >= sizeof(app.app_id)) {
                result = WAS_ERROR_INVALID_PARAMETER;
            } else if (m_apps.count(id) == 0) {
                result = WAS_ERROR_NOT_INSTALLED;
            } else if (m_pending.count(id) != 0) {
                result = WAS_ERROR_BUSY;
            }
        }
        record["result"] = result;
        m_actions.Add(record);
        if (result != WAS_ERROR_NONE) {
            return result;
        }
        m_pending.insert(id);
        // The outcome is fixed when the request is accepted; a later profile change does not alter
        // it. Zero means success.
        const int outcome = m_apps[id].get(uninstall ? "uninstall_result" : "update_result", 0).asInt();
        // base is the started event, base + 1 progress and base + 2 completion. With steps
        // {30,60,90} the callback gets started at 0, progress at 30, 60 and 90, then completion at
        // 100 with the outcome: five calls.
        const int base = uninstall ? WAS_EVENT_UNINSTALL_STARTED : WAS_EVENT_UPDATE_STARTED;
        std::vector<std::function<void()>> steps;
        steps.push_back([=] { Notify(cb, userData, id, static_cast<was_notify_event_e>(base), 0, 0); });
        for (int progress : m_steps) {
            steps.push_back([=] { Notify(cb, userData, id, static_cast<was_notify_event_e>(base + 1), progress, 0); });
        }
        steps.push_back([=] {
            // Finish runs before the last Notify so the callback already sees the changed
            // installed set.
            Finish(uninstall, id, outcome);
            Notify(cb, userData, id, static_cast<was_notify_event_e>(base + 2), 100, outcome);
        });
        // All the steps of one request are posted together with the current delay.
        m_answers.Post(m_delayMs, std::move(steps));
        return result;
    }

private:
    bool Installed(const std::string& id) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_apps.count(id) != 0;
    }

    void Finish(bool uninstall, const std::string& id, int outcome)
    {
        bool stop = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The id stops being busy whatever the outcome, so it can be changed again.
            m_pending.erase(id);
            auto it = m_apps.find(id);
            // A failed outcome leaves the app as it was, and so does an app removed in the
            // meantime by a profile change.
            if (outcome != 0 || it == m_apps.end()) {
                return;
            }
            if (uninstall) {
                m_apps.erase(it);
                stop = true;
            } else {
                // A successful update marks the app as updated and not needing an update.
                it->second["is_need_update"] = 0;
                it->second["is_updated"] = 1;
            }
        }
        if (stop) {
            // The launcher is stopped after the lock is released.
            EmuLauncherStop(id);
        }
    }

    // Records the event, then calls back with no lock held.
    void Notify(was_notify_cb cb, void* userData, const std::string& id, was_notify_event_e type, int progress,
                int result)
    {
        {
            Json::Value event;
            event["app_id"] = id;
            event["event"] = static_cast<int>(type);
            event["progress"] = progress;
            event["result"] = result;
            event["delivered"] = cb != nullptr;
            // The lock covers only the recording.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.Add(event);
        }
        // The callback runs with no lock held, so it may call the was functions again.
        if (cb != nullptr) {
            cb(id.c_str(), type, progress, result, userData);
        }
    }

    mutable std::mutex m_mutex;
    // An app stays here, raw as the profile gave it, until Apply removes it or an uninstall
    // succeeds.
    std::map<std::string, Json::Value> m_apps;  // by application id: the profile's app object
    int m_delayMs = kDefaultDelayMs;
    // Progress values sent between the started and the completed event of each change.
    std::vector<int> m_steps;
    // When non-empty, AppInfo throws with this message.
    std::string m_throws;
    std::set<std::string> m_pending;  // update or uninstall under way
    EmuCallLog m_launches;
    EmuCallLog m_actions;
    EmuCallLog m_events;
    EmuCallLog m_metadataQueries;
    // Queued answers run on the thread named here.
    EmuAnswers m_answers{"velt-tv-was"};
};

// Forwards to the class's own singleton.
WebAppsSection& Section() { return WebAppsSection::Section(); }

}  // namespace

EmuSection& EmuWebAppsSection() { return Section(); }

}  // namespace veltemu

extern "C" {

int was_get_app_info(const char* app_id, was_app_info_s* info)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    // With app_info_throws set, the exception from AppInfo leaves this function.
    return veltemu::Section().AppInfo(app_id, info);
}

int was_get_appid_by_runtitle(const char* runtitle, char** app_id)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return veltemu::Section().AppIdByRuntitle(runtitle, app_id);
}

int was_get_metadata_key(const char* key, const char* app_id, char** value)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        // *value is cleared so a caller never reads an unset pointer after a failure.
        if (value != nullptr) {
            *value = nullptr;
        }
        return code;
    }
    return veltemu::Section().MetadataKey(key, app_id, value);
}

int was_launch_webapp(const char* app_id, const char* payload, const char* caller_id, was_notify_cb cb,
                      void* user_data)
{
    int code = 0;
    // The failure does not return early: Launch records the attempt with the injected code and
    // launches nothing.
    bool failed = veltemu::EmuFailed(__func__, &code);
    return veltemu::Section().Launch(__func__, false, app_id, payload, caller_id, cb, user_data, failed, code);
}

int was_force_launch_webapp(const char* app_id, const char* payload, const char* caller_id, was_notify_cb cb,
                            void* user_data)
{
    int code = 0;
    bool failed = veltemu::EmuFailed(__func__, &code);
    // restart is true only for the forced launch.
    return veltemu::Section().Launch(__func__, true, app_id, payload, caller_id, cb, user_data, failed, code);
}

int was_launch_webapp_for_deeplink(const char* app_id, const char* payload, const char* caller_id,
                                   was_notify_cb cb, void* user_data)
{
    int code = 0;
    bool failed = veltemu::EmuFailed(__func__, &code);
    // Behaves as was_launch_webapp but is recorded under its own function name.
    return veltemu::Section().Launch(__func__, false, app_id, payload, caller_id, cb, user_data, failed, code);
}

int was_update_webapp(was_app_id_s app, was_notify_cb cb, void* user_data)
{
    int code = 0;
    bool failed = veltemu::EmuFailed(__func__, &code);
    // As with launches, an injected failure is recorded by Change before its code is returned.
    return veltemu::Section().Change(false, app, cb, user_data, failed, code);
}

int was_uninstall_webapp(was_app_id_s app, was_notify_cb cb, void* user_data)
{
    int code = 0;
    bool failed = veltemu::EmuFailed(__func__, &code);
    // Shares Change with update; true selects the uninstall events and the "uninstall_result"
    // outcome.
    return veltemu::Section().Change(true, app, cb, user_data, failed, code);
}

}  // extern "C"
