// The "failures" section: {"<platform function>": <code>}. A code of 0 or null
// removes an entry. Names are checked against the functions the TV implements,
// so that a misspelt name is an error and not a silent no-op.
#include "EmuFailures.h"

#include "EmuSection.h"
#include "EmuValidate.h"

#include <map>
#include <mutex>
#include <string>

namespace veltemu {

// Number of entries in the failure table. Apply stores it under the section's mutex as its last
// step, with release ordering that pairs with the acquire load in EmuFailed. While it is 0, a
// platform call skips the table and its mutex entirely.
std::atomic<int> g_emuFailureCount{0};

namespace {

// Every platform function of veltservice/platform/ that the TV implements.
// A new platform header adds its functions here.
const char* const kPlatformFunctions[] = {
    "__dlog_print", "__dlog_vprint",
    "vconf_get_int", "vconf_get_bool", "vconf_get_dbl", "vconf_get_str",
    "vconf_set_int", "vconf_set_bool", "vconf_set_dbl", "vconf_set_str",
    "vconf_notify_key_changed", "vconf_ignore_key_changed",
    "vconf_keynode_get_name", "vconf_keynode_get_type", "vconf_keynode_get_int",
    "vconf_keynode_get_bool", "vconf_keynode_get_dbl", "vconf_keynode_get_str",
    "system_info_get_value_string", "system_info_get_value_int", "system_info_get_value_bool",
    "system_info_get_custom_string", "system_info_get_custom_int", "system_info_get_custom_bool",
    "system_settings_get_value_string", "system_settings_get_value_int",
    "system_settings_get_value_bool",
    "bundle_create", "bundle_free", "bundle_add_str", "bundle_add_str_array", "bundle_get_str",
    "bundle_get_str_array", "bundle_get_type", "bundle_get_count", "bundle_del", "bundle_foreach",
    "aul_launch_app", "aul_app_get_running_app_info", "aul_terminate_pid", "aul_app_get_status",
    "screensaver_reset",
    "tzplatform_mkpath",
    "sso_get_login_state", "sso_get_auth_token", "sso_show", "sso_get_term_state",
    "sso_identify_current_user_info",
    "was_get_app_info", "was_get_appid_by_runtitle", "was_get_metadata_key", "was_launch_webapp",
    "was_force_launch_webapp", "was_launch_webapp_for_deeplink", "was_update_webapp",
    "was_uninstall_webapp",
    // The C library's statvfs, for the application-storage folder only (answers -1, errno EIO).
    "statvfs",
    "comss_get_target_group_tag_by_service",
    "platform_components_is_component",
    // The content-server client's getters (failing: nullptr) and operations (failing: false).
    "BCAPI::GetRemoteContentAPI", "BCAPI::GetRemoteContentMSOAPI", "BCAPI::GetVirtualChannelsAPI",
    "BCAPI::GetMatchFinder",
    "IBCRemoteContent::GetVersion",
    "IBCRemoteContentMSO::GetConfiguration", "IBCRemoteContentMSO::GetFullChannelList",
    "IBCRemoteContentMSO::GetTunableChannelList",
    "IBCVirtualChannels::GetServiceIdOfProviderService", "IBCVirtualChannels::SetDeepLink",
    "IBCMatchFinder::ProgramIdToServiceId", "IBCMatchFinder::GetTVServiceIdByProgramSourceId",
    // The TV-service middleware, by operation (a failing Create* leaves its proxy null;
    // GetOptimumCriteria answers false).
    "CreateSourceControl", "CreateServiceNavigation", "CreateService", "CreateVideoControl",
    "GetSourceState", "GetCurrentSource", "SetSource", "DeactivateSource",
    "GetServiceList", "GetOptimumService", "SetService", "GetTvMode", "SetTvMode",
    "FindService", "GetPictureSize", "GetOptimumCriteria",
    "RegisterSignalCallback", "UnregisterSignalCallback",
    "mbr_send_channel_number", "mbr_send_channel_number_with_source_type",
    "device_power_set_state",
};

// Linear scan of the name table with an exact, case-sensitive match, so client entries need their
// class prefix, as in "BCAPI::GetMatchFinder".
bool IsPlatformFunction(const std::string& name)
{
    for (const char* f : kPlatformFunctions) {
        if (name == f) {
            return true;
        }
    }
    return false;
}

// Null or an integer 0 deletes a name instead of storing it, so 0 can never be an injected code.
// Example: {"vconf_get_int": 0} in a merge drops an earlier vconf_get_int entry.
bool RemovesEntry(const Json::Value& value)
{
    return value.isNull() || (EmuIsInt(value) && value.asInt() == 0);
}

class FailuresSection : public EmuSection {
public:
    // The default "failures" section is loaded at construction, so its entries take effect before
    // any profile is applied.
    FailuresSection() { Apply(EmuDefaultSection("failures"), EmuApply::Load); }

    const char* Name() const override { return "failures"; }

    // Stops at the first member whose name is not in the platform table or whose code is neither
    // null nor an integer, and reports that member's path.
    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectObject(value, path, error)) {
            return false;
        }
        for (const std::string& name : value.getMemberNames()) {
            const std::string memberPath = EmuMemberPath(path, name);
            if (!IsPlatformFunction(name)) {
                return EmuInvalid(memberPath, "unknown platform function", error);
            }
            if (!value[name].isNull() && !EmuExpectInt(value[name], memberPath, error)) {
                return false;
            }
        }
        return true;
    }

    // RemovesEntry is the removal test, so a null or 0 in the overlay counts as removing that
    // name, just as it does in Apply.
    Json::Value Overlay(const Json::Value& base, const Json::Value& over) const override
    {
        return EmuOverlayFlat(base, over, RemovesEntry);
    }

    // Load empties the table first, so the value replaces it; other modes merge into the current
    // codes. A non-object value adds nothing: under Load the table ends up empty, otherwise it is
    // left as it was.
    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            m_codes.clear();
        }
        if (value.type() == Json::objectValue) {
            for (const std::string& name : value.getMemberNames()) {
                if (RemovesEntry(value[name])) {
                    m_codes.erase(name);
                } else {
                    m_codes[name] = value[name].asInt();
                }
            }
        }
        // The count is published after the map is final, so a caller that sees a non-zero count
        // goes on to Failed, which reads the map under the same mutex.
        g_emuFailureCount.store(static_cast<int>(m_codes.size()), std::memory_order_release);
    }

    // Only the hit counts are reset; injected codes stay active.
    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hits.clear();
    }

    std::vector<std::string> ObserveNames() const override { return {"failures"}; }

    // Both maps are copied under one lock, so "active" and "hits" agree. "hits" counts the calls
    // that Failed answered with true since the last ClearRecords. A name whose code was removed
    // keeps its count until then.
    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Json::Value active(Json::objectValue);
        for (const auto& entry : m_codes) {
            active[entry.first] = entry.second;
        }
        Json::Value hits(Json::objectValue);
        for (const auto& entry : m_hits) {
            hits[entry.first] = entry.second;
        }
        (*value)["active"] = active;
        (*value)["hits"] = hits;
        return true;
    }

    // The transparent comparator lets find search with the raw const char* from __func__. The hit
    // is counted only on a match, under the same lock as the lookup.
    bool Failed(const char* function, int* code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_codes.find(function);
        if (it == m_codes.end()) {
            return false;
        }
        *code = it->second;
        ++m_hits[it->first];
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, int, std::less<>> m_codes;
    // Keyed separately from m_codes, so hits outlive the removal of their entry.
    std::map<std::string, int> m_hits;
};

// Allocated once and never deleted, so it is not destroyed during static destruction while other
// threads may still call platform functions.
FailuresSection& Section()
{
    static auto* section = new FailuresSection();
    return *section;
}

}  // namespace

EmuSection& EmuFailuresSection() { return Section(); }

// A null name answers false. *code is written only when an entry is found, so on false the
// caller's variable keeps its value. Example: with {"device_power_set_state": -5}, the call gets
// true and code -5.
bool EmuFailedSlow(const char* function, int* code)
{
    int found = 0;
    if (function == nullptr || !Section().Failed(function, &found)) {
        return false;
    }
    *code = found;
    return true;
}

}  // namespace veltemu
