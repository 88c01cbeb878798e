// The two logging macros every library source uses. Lines go to the platform
// log's main buffer under the service's tag, prefixed with file, function, line.
#ifndef VELT_COMMON_LOG_H
#define VELT_COMMON_LOG_H

#include <dlog.h>

#define VELT_LOG_TAG "rerivudo"

// Base name at compile time, so no per-line work is spent on it.
#define VELT_FILE_NAME (__builtin_strrchr(__FILE__, '/') ? __builtin_strrchr(__FILE__, '/') + 1 : __FILE__)

#define VELT_LOGI(fmt, ...)                                                                    \
    __dlog_print(LOG_ID_MAIN, DLOG_INFO, VELT_LOG_TAG, "%s: %s(%d) > " fmt "\n", VELT_FILE_NAME, \
                 __func__, __LINE__, ##__VA_ARGS__)

#define VELT_LOGE(fmt, ...)                                                                     \
    __dlog_print(LOG_ID_MAIN, DLOG_ERROR, VELT_LOG_TAG, "%s: %s(%d) > " fmt "\n", VELT_FILE_NAME, \
                 __func__, __LINE__, ##__VA_ARGS__)

#endif
