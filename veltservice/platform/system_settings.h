// System settings: user-facing settings by numeric key.
#ifndef VELT_PLATFORM_SYSTEM_SETTINGS_H
#define VELT_PLATFORM_SYSTEM_SETTINGS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SYSTEM_SETTINGS_ERROR_NONE 0
#define SYSTEM_SETTINGS_ERROR_INVALID_PARAMETER -22
#define SYSTEM_SETTINGS_ERROR_IO_ERROR -5

/* Platform enumeration values; any other number may be passed as well. */
typedef enum {
    SYSTEM_SETTINGS_KEY_LOCALE_LANGUAGE = 13,
    SYSTEM_SETTINGS_KEY_COUNTRY_CODE = 10036,
    SYSTEM_SETTINGS_KEY_AUTH_TOKEN = 10040,
    SYSTEM_SETTINGS_KEY_PSID = 10045,
    SYSTEM_SETTINGS_KEY_DUID = 10049,
    SYSTEM_SETTINGS_KEY_CONTENT_SERVER_VERSION = 10050,
    SYSTEM_SETTINGS_KEY_MODEL_CODE = 10051,
    SYSTEM_SETTINGS_KEY_DISCLAIMER_AGREES = 10053,
    SYSTEM_SETTINGS_KEY_DEFAULT_DISCLAIMER_AGREE = 10056,
    SYSTEM_SETTINGS_KEY_IP_CONTROL = 10060,
    SYSTEM_SETTINGS_KEY_SELECTED_MVPD = 10061,
    SYSTEM_SETTINGS_KEY_MSO_CONFIG = 10062,
    SYSTEM_SETTINGS_KEY_ZIPCODE = 10065
} system_settings_key_e;

/* Strings are heap copies released with free(). */
int system_settings_get_value_string(system_settings_key_e key, char **value);
int system_settings_get_value_int(system_settings_key_e key, int *value);
int system_settings_get_value_bool(system_settings_key_e key, bool *value);

#ifdef __cplusplus
}
#endif

#endif
