// Platform paths.
#ifndef VELT_PLATFORM_TZPLATFORM_CONFIG_H
#define VELT_PLATFORM_TZPLATFORM_CONFIG_H

#ifdef __cplusplus
extern "C" {
#endif

enum tzplatform_variable {
    TZ_SYS_HOME = 0,   /* /opt/usr/home */
    TZ_SYS_ROOT = 1,   /* /: fixed paths such as /opt/usr/apps/x.xml, as tzplatform_mkpath(TZ_SYS_ROOT, "opt/usr/apps/x.xml") */
    TZ_SYS_RO_APP = 10, /* /usr/apps */
    TZ_SYS_RW_APP = 11, /* /opt/usr/apps */
    TZ_USER_HOME = 50  /* /opt/usr/home/owner */
};

/* Joins the variable's folder and path. The answer lives in a buffer of the
 * calling thread and stays valid until that thread's next call. NULL for an
 * unknown variable. */
const char *tzplatform_mkpath(enum tzplatform_variable id, const char *path);

#ifdef __cplusplus
}
#endif

#endif
