// system_info: the "system_info" section (string/int/bool by numeric key,
// custom_string/custom_int/custom_bool by name).
#include "EmuFailures.h"
#include "EmuSystemTable.h"

#include <system_info.h>

#include <string>

namespace veltemu {

// Built on the first call and kept for the whole process. The three numeric-key maps take a
// system_info_key_e value spelled as a decimal string. The three custom maps take any non-empty
// name. The constructor loads the profile's default "system_info" content.
EmuSection& EmuSystemInfoSection()
{
    static auto* section = new EmuTableSection("system_info", {
        {"string", EmuTableKind::String, true},
        {"int", EmuTableKind::Int, true},
        {"bool", EmuTableKind::Bool, true},
        {"custom_string", EmuTableKind::String, false},
        {"custom_int", EmuTableKind::Int, false},
        {"custom_bool", EmuTableKind::Bool, false},
    });
    return *section;
}

}  // namespace veltemu

namespace {

// The static_cast holds only because EmuSystemInfoSection always returns the EmuTableSection built
// above.
const veltemu::EmuTableSection& Table()
{
    return static_cast<const veltemu::EmuTableSection&>(veltemu::EmuSystemInfoSection());
}

// The callers below reject a null key before reaching this, so the empty-string branch is never
// taken from them.
std::string CustomKey(const char* key) { return key != nullptr ? key : std::string(); }

}  // namespace

extern "C" {

int system_info_get_value_string(system_info_key_e key, char** value)
{
    int code = 0;
    // An injected failure is answered before anything else, even when value is null.
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    // The enum value becomes its decimal spelling (key 292 looks up "292"), which matches the
    // canonical keys Validate accepts. A missing entry or a null value pointer gives -22.
    return Table().GetString("string", std::to_string(static_cast<int>(key)), value);
}

int system_info_get_value_int(system_info_key_e key, int* value)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return Table().GetInt("int", std::to_string(static_cast<int>(key)), value);
}

int system_info_get_value_bool(system_info_key_e key, bool* value)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return Table().GetBool("bool", std::to_string(static_cast<int>(key)), value);
}

int system_info_get_custom_string(const char* key, char** value)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    // A null name is answered with SYSTEM_INFO_ERROR_INVALID_PARAMETER here. An unknown name falls
    // through to the table and gets its -22.
    return key == nullptr ? SYSTEM_INFO_ERROR_INVALID_PARAMETER
                          : Table().GetString("custom_string", CustomKey(key), value);
}

int system_info_get_custom_int(const char* key, int* value)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return key == nullptr ? SYSTEM_INFO_ERROR_INVALID_PARAMETER
                          : Table().GetInt("custom_int", CustomKey(key), value);
}

int system_info_get_custom_bool(const char* key, bool* value)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return key == nullptr ? SYSTEM_INFO_ERROR_INVALID_PARAMETER
                          : Table().GetBool("custom_bool", CustomKey(key), value);
}

}  // extern "C"
