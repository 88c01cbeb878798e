// The "settings" section: the settings store's values, change registrations,
// notifications and recordings. A JSON value's type gives the store type:
// integer -> int, true/false -> bool, real -> double, string -> string; in a
// merge (and when laid over the default) null deletes a key. A profile string
// that names a placeholder ("{content_server}/...") is kept as a template and
// the store holds its expansion, until the library sets the key itself.
#include "EmuSettingsStore.h"

#include "EmuCallLog.h"
#include "EmuNotifications.h"
#include "EmuPlaceholderText.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace veltemu {
namespace {

// Tells EmuOverlayFlat which overlay values delete a key.
bool IsNull(const Json::Value& value) { return value.isNull(); }

// Called only for non-null values that Validate allowed, so the default branch receives strings.
EmuSetting FromJson(const Json::Value& value)
{
    EmuSetting setting;
    switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
        setting.type = VCONF_TYPE_INT;
        // Both integer kinds land in intval as an int.
        setting.intval = value.asInt();
        break;
    case Json::booleanValue:
        setting.type = VCONF_TYPE_BOOL;
        // A bool shares intval with int, as 1 or 0, and differs from it only by its type.
        setting.intval = value.asBool() ? 1 : 0;
        break;
    case Json::realValue:
        setting.type = VCONF_TYPE_DOUBLE;
        setting.dblval = value.asDouble();
        break;
    default:
        setting.type = VCONF_TYPE_STRING;
        setting.strval = value.asString();
        break;
    }
    return setting;
}

// A setting of any other type, such as VCONF_TYPE_NONE, shows as null.
Json::Value ToJson(const EmuSetting& setting)
{
    switch (setting.type) {
    case VCONF_TYPE_INT: return Json::Value(setting.intval);
    case VCONF_TYPE_BOOL: return Json::Value(setting.intval != 0);
    case VCONF_TYPE_DOUBLE: return Json::Value(setting.dblval);
    case VCONF_TYPE_STRING: return Json::Value(setting.strval);
    default: return Json::Value();
    }
}

const char* TypeName(int type)
{
    switch (type) {
    case VCONF_TYPE_INT: return "int";
    case VCONF_TYPE_BOOL: return "bool";
    case VCONF_TYPE_DOUBLE: return "double";
    case VCONF_TYPE_STRING: return "string";
    default: return "none";
    }
}

// Every field counts, so going from int 1 to bool true is a change even though intval stays 1.
bool SameSetting(const EmuSetting& a, const EmuSetting& b)
{
    return a.type == b.type && a.intval == b.intval && a.dblval == b.dblval && a.strval == b.strval;
}

// Callbacks and user data appear as "%p" text, because JSON has no pointer type.
std::string PointerText(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", p);
    return text;
}

class SettingsSection : public EmuSection {
public:
    // The default section is loaded at construction, so the store has values before any profile is
    // applied.
    SettingsSection() { Apply(EmuDefaultSection("settings"), EmuApply::Load); }

    const char* Name() const override { return "settings"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectObject(value, path, error)) {
            return false;
        }
        for (const std::string& key : value.getMemberNames()) {
            const Json::Value& v = value[key];
            const std::string keyPath = EmuMemberPath(path, key);
            // Empty keys are refused here, just as Set refuses them from the library.
            if (key.empty()) {
                return EmuInvalid(keyPath, "empty key name", error);
            }
            // Integers go through EmuExpectInt; other kinds only need the right JSON type, and
            // null passes because it deletes the key.
            if (v.type() == Json::intValue || v.type() == Json::uintValue) {
                if (!EmuExpectInt(v, keyPath, error)) {
                    return false;
                }
            } else if (!v.isNull() && !EmuIsBool(v) && !EmuIsReal(v) && !EmuIsString(v)) {
                return EmuInvalid(keyPath, "expected an integer, true/false, a real number, a string "
                                           "or null", error);
            }
        }
        return true;
    }

    Json::Value Overlay(const Json::Value& base, const Json::Value& over) const override
    {
        return EmuOverlayFlat(base, over, IsNull);
    }

    // Load starts from an empty store and sends no notifications; Merge keeps the other keys and
    // notifies each key whose value actually changes.
    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            m_values.clear();
            m_templates.clear();
        }
        if (!value.isObject()) {
            return;
        }
        for (const std::string& key : value.getMemberNames()) {
            const Json::Value& v = value[key];
            // Any earlier template for the key is dropped first, so a plain value or a null
            // replaces a placeholder string for good.
            m_templates.erase(key);
            if (v.isNull()) {
                m_values.erase(key);
                continue;
            }
            EmuSetting setting = FromJson(v);
            // Only the expansion goes through StoreLocked and its change test; the raw text lives
            // on in m_templates alone.
            if (setting.type == VCONF_TYPE_STRING && EmuHasPlaceholder(setting.strval)) {
                m_templates[key] = setting.strval;
                setting.strval = EmuExpandPlaceholders(setting.strval);
            }
            StoreLocked(key, setting, mode == EmuApply::Merge);
        }
    }

    // Each template is expanded again and stored with notification on; StoreLocked notifies only
    // where the new expansion differs from the stored value.
    void ExpandPlaceholders()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_templates) {
            EmuSetting setting;
            setting.type = VCONF_TYPE_STRING;
            setting.strval = EmuExpandPlaceholders(entry.second);
            StoreLocked(entry.first, setting, true);
        }
    }

    // Registrations survive; only their counters and the write log are reset, and key records left
    // without a registration are removed.
    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writes.Clear();
        for (auto it = m_keys.begin(); it != m_keys.end();) {
            it->second.notifyCalls = 0;
            it->second.ignoreCalls = 0;
            // erase returns the following iterator, so the loop neither skips an entry nor visits
            // one twice.
            it = it->second.registrations.empty() ? m_keys.erase(it) : std::next(it);
        }
    }

    std::vector<std::string> ObserveNames() const override
    {
        return {"settings", "registrations", "settings_writes"};
    }

    // Any name other than the first two returns the write log; the call always reports success.
    bool Observe(const std::string& name, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (name == "settings") {
            *value = Json::Value(Json::objectValue);
            for (const auto& entry : m_values) {
                (*value)[entry.first] = ToJson(entry.second);
            }
        } else if (name == "registrations") {
            *value = Json::Value(Json::objectValue);
            for (const auto& entry : m_keys) {
                Json::Value key(Json::objectValue);
                key["callbacks"] = Json::Value(Json::arrayValue);
                for (const Registration& r : entry.second.registrations) {
                    Json::Value item;
                    item["callback"] = PointerText(reinterpret_cast<const void*>(r.callback));
                    item["user_data"] = PointerText(r.userData);
                    key["callbacks"].append(item);
                }
                // "registered" is false for a key that saw calls but holds no callback now.
                key["registered"] = !entry.second.registrations.empty();
                key["notify_calls"] = entry.second.notifyCalls;
                key["ignore_calls"] = entry.second.ignoreCalls;
                (*value)[entry.first] = key;
            }
        } else {
            *value = m_writes.ToJson();
        }
        return true;
    }

    // The stored type must equal the requested one: a bool key read as VCONF_TYPE_INT fails, as
    // does a missing key, and *out is left untouched.
    int Get(const char* key, int type, EmuSetting* out) const
    {
        if (key == nullptr) {
            return VCONF_ERROR;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end() || it->second.type != type) {
            return VCONF_ERROR;
        }
        *out = it->second;
        return VCONF_OK;
    }

    // Unlike a profile merge, a library write notifies even when the value is unchanged.
    int Set(const char* key, const EmuSetting& value)
    {
        if (key == nullptr || key[0] == '\0') {
            return VCONF_ERROR;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values[key] = value;
        m_templates.erase(key);  // the library's own value replaces the profile's
        RecordWriteLocked(key, value, VCONF_OK);
        // Queued under the store lock, so notifications keep the order of the writes.
        QueueNotificationsLocked(key, value);
        return VCONF_OK;
    }

    // Only logs the attempt; the stored value and the registrations stay as they are.
    void RecordFailedSet(const char* key, const EmuSetting& value, int code)
    {
        if (key == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        RecordWriteLocked(key, value, code);
    }

    // Counts every call, repeats included; a known callback keeps its id and its place, so
    // notifications already queued for it reach the new user data.
    int Notify(const char* key, vconf_callback_fn cb, void* userData)
    {
        if (key == nullptr || key[0] == '\0' || cb == nullptr) {
            return VCONF_ERROR;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        KeyRecord& record = m_keys[key];
        ++record.notifyCalls;
        for (Registration& r : record.registrations) {
            if (r.callback == cb) {
                r.userData = userData;  // one registration per pair; the newest data wins
                return VCONF_OK;
            }
        }
        // A new pair gets the next id, and ids are never reused.
        record.registrations.push_back(Registration{cb, userData, m_nextId++});
        return VCONF_OK;
    }

    // Counts the call even when it fails; removing the registration also drops its queued
    // notifications, because Deliver then finds no registration with that id.
    int Ignore(const char* key, vconf_callback_fn cb)
    {
        if (key == nullptr || cb == nullptr) {
            return VCONF_ERROR;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // operator[] creates a key record even for a key never registered; ClearRecords later
        // drops such empty records.
        KeyRecord& record = m_keys[key];
        ++record.ignoreCalls;
        for (auto it = record.registrations.begin(); it != record.registrations.end(); ++it) {
            if (it->callback == cb) {
                record.registrations.erase(it);
                return VCONF_OK;
            }
        }
        // The callback was not registered for this key.
        return VCONF_ERROR;
    }

private:
    struct Registration {
        vconf_callback_fn callback;
        void* userData;
        std::uint64_t id;  // tells a registration from a later one of the same pair
    };
    struct KeyRecord {
        std::vector<Registration> registrations;  // in registration order
        int notifyCalls = 0;
        int ignoreCalls = 0;
    };

    // The change test runs against the previous value before the write; a new key counts as
    // changed.
    void StoreLocked(const std::string& key, const EmuSetting& setting, bool notify)
    {
        auto it = m_values.find(key);
        const bool changed = it == m_values.end() || !SameSetting(it->second, setting);
        m_values[key] = setting;
        if (changed && notify) {
            QueueNotificationsLocked(key, setting);
        }
    }

    void RecordWriteLocked(const char* key, const EmuSetting& value, int result)
    {
        Json::Value write;
        write["key"] = key;
        write["type"] = TypeName(value.type);
        write["value"] = ToJson(value);
        write["result"] = result;
        m_writes.Add(write);
    }

    // One posted task per registration, in registration order; each task carries its own copy of
    // the value, so a later write cannot alter what an earlier notification reports.
    void QueueNotificationsLocked(const std::string& key, const EmuSetting& value)
    {
        auto it = m_keys.find(key);
        if (it == m_keys.end()) {
            return;
        }
        for (const Registration& r : it->second.registrations) {
            EmuPostNotification([this, key, id = r.id, cb = r.callback, value] {
                Deliver(key, id, cb, value);
            });
        }
    }

    // On the notification thread, with no lock held during the callback.
    void Deliver(const std::string& key, std::uint64_t id, vconf_callback_fn cb,
                 const EmuSetting& value)
    {
        // User data is read at delivery, so a re-registration that changes the data before then is
        // honoured.
        void* userData = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!FindRegistrationLocked(key, id, &userData)) {
                return;  // removed before delivery
            }
        }
        // The node lives on this stack and is valid only for the duration of the callback.
        keynode_t node{key, value};
        cb(&node, userData);
    }

    bool FindRegistrationLocked(const std::string& key, std::uint64_t id, void** userData) const
    {
        auto it = m_keys.find(key);
        if (it == m_keys.end()) {
            return false;
        }
        for (const Registration& r : it->second.registrations) {
            if (r.id == id) {
                *userData = r.userData;
                return true;
            }
        }
        return false;
    }

    mutable std::mutex m_mutex;
    std::map<std::string, EmuSetting> m_values;
    std::map<std::string, std::string> m_templates;  // key -> profile text naming a placeholder
    std::map<std::string, KeyRecord> m_keys;
    EmuCallLog m_writes;
    std::uint64_t m_nextId = 1;
};

SettingsSection& Section()
{
    // Created on first use and never deleted.
    static auto* section = new SettingsSection();
    return *section;
}

}  // namespace

EmuSection& EmuSettingsSection() { return Section(); }

int EmuSettingGet(const char* key, int type, EmuSetting* out) { return Section().Get(key, type, out); }
int EmuSettingSet(const char* key, const EmuSetting& value) { return Section().Set(key, value); }
void EmuSettingRecordFailedSet(const char* key, const EmuSetting& value, int code)
{
    Section().RecordFailedSet(key, value, code);
}
int EmuSettingNotify(const char* key, vconf_callback_fn cb, void* userData)
{
    return Section().Notify(key, cb, userData);
}
int EmuSettingIgnore(const char* key, vconf_callback_fn cb) { return Section().Ignore(key, cb); }
void EmuSettingsExpandPlaceholders() { Section().ExpandPlaceholders(); }

}  // namespace veltemu
