// The settings store behind vconf: typed values by key, change registrations,
// and notifications delivered in order by the TV's notification thread
// (EmuNotifications.h; never inside a set call, never with a store lock held).
// Any thread; values, registrations and recordings are guarded by the store's mutex.
#ifndef VELT_EMULATOR_EMU_SETTINGS_STORE_H
#define VELT_EMULATOR_EMU_SETTINGS_STORE_H

#include <vconf.h>

#include <string>

namespace veltemu {

struct EmuSetting {
    int type = VCONF_TYPE_NONE;  // VCONF_TYPE_INT, _BOOL, _DOUBLE or _STRING
    int intval = 0;              // int and bool
    double dblval = 0.0;
    std::string strval;
};

// VCONF_OK, or VCONF_ERROR for a missing key or one of another type.
int EmuSettingGet(const char* key, int type, EmuSetting* out);
// Creates or replaces the key (its type becomes type) and queues notifications.
int EmuSettingSet(const char* key, const EmuSetting& value);
// Records a set call that a failure injection answered.
void EmuSettingRecordFailedSet(const char* key, const EmuSetting& value, int code);
int EmuSettingNotify(const char* key, vconf_callback_fn cb, void* userData);
int EmuSettingIgnore(const char* key, vconf_callback_fn cb);
// Re-expands the profile's string values that name a placeholder
// (EmuPlaceholderText.h); keys whose value changes notify their subscribers.
void EmuSettingsExpandPlaceholders();

}  // namespace veltemu

// The node handed to a change callback: the key and a snapshot of its value.
struct _keynode_t {
    std::string name;
    veltemu::EmuSetting value;
};

#endif
