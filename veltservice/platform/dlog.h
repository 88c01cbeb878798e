// Platform log. Every library log line goes through __dlog_print.
#ifndef VELT_PLATFORM_DLOG_H
#define VELT_PLATFORM_DLOG_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    DLOG_UNKNOWN = 0,
    DLOG_DEFAULT,
    DLOG_VERBOSE,
    DLOG_DEBUG,
    DLOG_INFO,   /* 4 */
    DLOG_WARN,
    DLOG_ERROR,  /* 6 */
    DLOG_FATAL,
    DLOG_SILENT
} log_priority;

typedef enum {
    LOG_ID_MAIN = 0,
    LOG_ID_RADIO,
    LOG_ID_SYSTEM,
    LOG_ID_APPS,
    LOG_ID_MAX
} log_id_t;

/* Writes one formatted line to the given buffer. Returns the number of bytes
 * written or a negative error. */
int __dlog_print(log_id_t log_id, int prio, const char *tag, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
int __dlog_vprint(log_id_t log_id, int prio, const char *tag, const char *fmt, va_list ap);
/* Nonzero when a line of this priority to this buffer would be kept anywhere;
 * zero when __dlog_print would drop it. Callers skip composing such lines, so
 * it is asked before every line: it must be cheap. */
int dlog_is_enabled(log_id_t log_id, int prio);

#ifdef __cplusplus
}
#endif

#endif
