// The two logging macros every library source uses. Lines go to the platform
// log's main buffer under the service's tag, prefixed with file, function, line.
// The message is formatted here, with control characters of its arguments
// escaped: caller values, server headers and settings are outside text, and
// one logged message must stay one line. Any thread; no locks.
#ifndef VELT_COMMON_LOG_H
#define VELT_COMMON_LOG_H

#include <dlog.h>

#include "VELTExport.h"

#define VELT_LOG_TAG "rerivudo"

// Base name at compile time, so no per-line work is spent on it.
#define VELT_FILE_NAME (__builtin_strrchr(__FILE__, '/') ? __builtin_strrchr(__FILE__, '/') + 1 : __FILE__)

// Formats fmt with control characters escaped (\n, \r, \t, \xNN) and hands the
// line to __dlog_print as "%s: %s(%d) > %s\n". Answers what __dlog_print does.
VELT_API int VELTLogWrite(int prio, const char* file, const char* function, int line, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));

// True when the platform keeps lines of this priority. The macros ask first,
// so a line the platform would drop costs neither its arguments (some render
// JSON) nor its formatting.
inline bool VELTLogEnabled(int prio)
{
    return dlog_is_enabled(LOG_ID_MAIN, prio) != 0;
}

#define VELT_LOG_AT(prio, fmt, ...) \
    (VELTLogEnabled(prio) ? VELTLogWrite(prio, VELT_FILE_NAME, __func__, __LINE__, fmt, ##__VA_ARGS__) : 0)

#define VELT_LOGI(fmt, ...) VELT_LOG_AT(DLOG_INFO, fmt, ##__VA_ARGS__)

#define VELT_LOGE(fmt, ...) VELT_LOG_AT(DLOG_ERROR, fmt, ##__VA_ARGS__)

#endif
