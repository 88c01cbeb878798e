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

/* Fixed paths of the Parts go through TZ_SYS_ROOT, so that the virtual TV can
 * root them in a test folder: the message catalogues as
 * tzplatform_mkpath(TZ_SYS_ROOT, "usr/apps/org.vireo.rerivudo/res/locale") and
 * tzplatform_mkpath(TZ_SYS_ROOT, "opt/share/DOV/empVelt_res/res/locale").
 * Application storage is tzplatform_mkpath(TZ_USER_HOME, "apps_rw"); statvfs()
 * of that folder gives the free and total space for updates.
 *
 * Joins the variable's folder and path. The answer lives in a buffer of the
 * calling thread and stays valid until that thread's next call. NULL for an
 * unknown variable. */
const char *tzplatform_mkpath(enum tzplatform_variable id, const char *path);

#ifdef __cplusplus
}
#endif

#endif
