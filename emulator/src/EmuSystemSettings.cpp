// system_settings: the "system_settings" section (string/int/bool by numeric key).
#include "EmuFailures.h"
#include "EmuSystemTable.h"

#include <system_settings.h>

#include <string>

namespace veltemu {

// Created once and never destroyed. All three maps need decimal keys that spell
// system_settings_key_e values. The constructor loads the profile's default "system_settings"
// content.
EmuSection& EmuSystemSettingsSection()
{
    static auto* section = new EmuTableSection("system_settings", {
        {"string", EmuTableKind::String, true},
        {"int", EmuTableKind::Int, true},
        {"bool", EmuTableKind::Bool, true},
    });
    return *section;
}

}  // namespace veltemu

namespace {

const veltemu::EmuTableSection& Table()
{
    // Valid only because EmuSystemSettingsSection always returns the EmuTableSection built above.
    return static_cast<const veltemu::EmuTableSection&>(veltemu::EmuSystemSettingsSection());
}

}  // namespace

extern "C" {

int system_settings_get_value_string(system_settings_key_e key, char** value)
{
    int code = 0;
    // A configured failure code is returned before the table is consulted.
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    // Key 5 is looked up as "5" in the "string" map. An entry that is present but null succeeds
    // with *value set to nullptr.
    return Table().GetString("string", std::to_string(static_cast<int>(key)), value);
}

int system_settings_get_value_int(system_settings_key_e key, int* value)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return Table().GetInt("int", std::to_string(static_cast<int>(key)), value);
}

int system_settings_get_value_bool(system_settings_key_e key, bool* value)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return Table().GetBool("bool", std::to_string(static_cast<int>(key)), value);
}

}  // extern "C"
