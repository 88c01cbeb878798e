// The vconf functions: thin C wrappers over the settings store, and the
// accessors of the node handed to change callbacks.
#include "EmuFailures.h"
#include "EmuSettingsStore.h"

#include <cstdlib>
#include <cstring>

using veltemu::EmuFailed;
using veltemu::EmuSetting;

namespace {

// Bools are stored as 0 or 1, so vconf_set_bool(key, 5) stores 1.
EmuSetting IntSetting(int type, int value)
{
    EmuSetting setting;
    setting.type = type;
    setting.intval = type == VCONF_TYPE_BOOL ? (value != 0 ? 1 : 0) : value;
    return setting;
}

// Shared by the setters. An injected failure for function is recorded with its key, value and code
// through EmuSettingRecordFailedSet and is returned without touching the store; otherwise the
// store's result is returned.
int SetChecked(const char* function, const char* key, const EmuSetting& value)
{
    int code = 0;
    if (EmuFailed(function, &code)) {
        veltemu::EmuSettingRecordFailedSet(key, value, code);
        return code;
    }
    return veltemu::EmuSettingSet(key, value);
}

}  // namespace

extern "C" {

int vconf_get_int(const char* in_key, int* intval)
{
    int code = 0;
    // An injected failure code is returned as it is, before any argument check.
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    EmuSetting setting;
    // A null out-pointer and a failed lookup of the key as an int both give VCONF_ERROR and leave
    // *intval unchanged.
    if (intval == nullptr || veltemu::EmuSettingGet(in_key, VCONF_TYPE_INT, &setting) != VCONF_OK) {
        return VCONF_ERROR;
    }
    *intval = setting.intval;
    return VCONF_OK;
}

int vconf_get_bool(const char* in_key, int* boolval)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    EmuSetting setting;
    // The bool is read from intval, which IntSetting keeps at 0 or 1.
    if (boolval == nullptr || veltemu::EmuSettingGet(in_key, VCONF_TYPE_BOOL, &setting) != VCONF_OK) {
        return VCONF_ERROR;
    }
    *boolval = setting.intval;
    return VCONF_OK;
}

int vconf_get_dbl(const char* in_key, double* dblval)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    EmuSetting setting;
    if (dblval == nullptr ||
        veltemu::EmuSettingGet(in_key, VCONF_TYPE_DOUBLE, &setting) != VCONF_OK) {
        return VCONF_ERROR;
    }
    *dblval = setting.dblval;
    return VCONF_OK;
}

char* vconf_get_str(const char* in_key)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        // A pointer result cannot carry the failure code, so an injected failure gives nullptr,
        // the same as a missing key.
        return nullptr;
    }
    EmuSetting setting;
    if (veltemu::EmuSettingGet(in_key, VCONF_TYPE_STRING, &setting) != VCONF_OK) {
        return nullptr;
    }
    // Returns a strdup copy that the caller owns and releases with free().
    return strdup(setting.strval.c_str());
}

int vconf_set_int(const char* in_key, const int intval)
{
    return SetChecked(__func__, in_key, IntSetting(VCONF_TYPE_INT, intval));
}

int vconf_set_bool(const char* in_key, const int boolval)
{
    return SetChecked(__func__, in_key, IntSetting(VCONF_TYPE_BOOL, boolval));
}

int vconf_set_dbl(const char* in_key, const double dblval)
{
    EmuSetting setting;
    setting.type = VCONF_TYPE_DOUBLE;
    setting.dblval = dblval;
    return SetChecked(__func__, in_key, setting);
}

int vconf_set_str(const char* in_key, const char* strval)
{
    // A null string is refused before the failure check, so that call is neither failed by
    // injection nor recorded as a failed set.
    if (strval == nullptr) {
        return VCONF_ERROR;
    }
    EmuSetting setting;
    setting.type = VCONF_TYPE_STRING;
    setting.strval = strval;
    return SetChecked(__func__, in_key, setting);
}

int vconf_notify_key_changed(const char* in_key, vconf_callback_fn cb, void* user_data)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    // The store keeps the registration; vconf_ignore_key_changed below removes it there.
    return veltemu::EmuSettingNotify(in_key, cb, user_data);
}

int vconf_ignore_key_changed(const char* in_key, vconf_callback_fn cb)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    return veltemu::EmuSettingIgnore(in_key, cb);
}

char* vconf_keynode_get_name(keynode_t* keynode)
{
    int code = 0;
    if (EmuFailed(__func__, &code) || keynode == nullptr) {
        return nullptr;
    }
    // Returns the node's own name storage rather than a copy, unlike vconf_get_str.
    return keynode->name.data();
}

int vconf_keynode_get_type(keynode_t* keynode)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    // A null node gives VCONF_ERROR in place of a type.
    return keynode != nullptr ? keynode->value.type : VCONF_ERROR;
}

int vconf_keynode_get_int(keynode_t* keynode)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    // The node's type has to match exactly: asking a bool node for its int gives VCONF_ERROR.
    if (keynode == nullptr || keynode->value.type != VCONF_TYPE_INT) {
        return VCONF_ERROR;
    }
    return keynode->value.intval;
}

int vconf_keynode_get_bool(keynode_t* keynode)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        return code;
    }
    if (keynode == nullptr || keynode->value.type != VCONF_TYPE_BOOL) {
        return VCONF_ERROR;
    }
    return keynode->value.intval;
}

double vconf_keynode_get_dbl(keynode_t* keynode)
{
    int code = 0;
    if (EmuFailed(__func__, &code)) {
        // The failure code comes back converted to double.
        return code;
    }
    if (keynode == nullptr || keynode->value.type != VCONF_TYPE_DOUBLE) {
        return VCONF_ERROR;
    }
    return keynode->value.dblval;
}

char* vconf_keynode_get_str(keynode_t* keynode)
{
    int code = 0;
    if (EmuFailed(__func__, &code) || keynode == nullptr ||
        keynode->value.type != VCONF_TYPE_STRING) {
        return nullptr;
    }
    // Like the name, this is the node's own string storage and not a copy.
    return keynode->value.strval.data();
}

}  // extern "C"
