// System information: read-only product facts by numeric key, and custom keys by name.
#ifndef VELT_PLATFORM_SYSTEM_INFO_H
#define VELT_PLATFORM_SYSTEM_INFO_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SYSTEM_INFO_ERROR_NONE 0
#define SYSTEM_INFO_ERROR_INVALID_PARAMETER -22
#define SYSTEM_INFO_ERROR_IO_ERROR -5

/* Platform enumeration values; any other number may be passed as well. */
typedef enum {
    SYSTEM_INFO_KEY_PANEL_TYPE_STRING = 74,
    SYSTEM_INFO_KEY_SMART_TV_SERVER_TYPE = 126,
    SYSTEM_INFO_KEY_PRODUCT_SW_VERSION = 128,
    SYSTEM_INFO_KEY_SERIAL_NUMBER = 187,
    SYSTEM_INFO_KEY_SW_VERSION_MODEL = 199,
    SYSTEM_INFO_KEY_PRODUCT_CODE_BOM = 292,
    SYSTEM_INFO_KEY_DTV_TYPE = 333,
    SYSTEM_INFO_KEY_TUNER_EPOP = 342,
    SYSTEM_INFO_KEY_MODEL_YEAR = 367,
    SYSTEM_INFO_KEY_MODEL_SERIES_INFO = 505
} system_info_key_e;

/* Custom key of the set's maker name. */
#define SYSTEM_INFO_CUSTOM_KEY_MANUFACTURER "com.zelmora/system/manufacturer"

/* Strings are heap copies released with free(). */
int system_info_get_value_string(system_info_key_e key, char **value);
int system_info_get_value_int(system_info_key_e key, int *value);
int system_info_get_value_bool(system_info_key_e key, bool *value);

int system_info_get_custom_string(const char *key, char **value);
int system_info_get_custom_int(const char *key, int *value);
int system_info_get_custom_bool(const char *key, bool *value);

#ifdef __cplusplus
}
#endif

#endif
