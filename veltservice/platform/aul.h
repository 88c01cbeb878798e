// Application launcher.
#ifndef VELT_PLATFORM_AUL_H
#define VELT_PLATFORM_AUL_H

#include "bundle.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AUL_R_OK 0
#define AUL_R_ERROR -1
#define AUL_R_ENOAPP -3
#define AUL_R_EINVAL -4
#define AUL_R_ECOMM -5

/* Application statuses as answered by aul_app_get_status. */
enum {
    STATUS_LAUNCHING = 0,
    STATUS_CREATED = 1,
    STATUS_FOCUS = 2,
    STATUS_VISIBLE = 3,
    STATUS_BG = 4,
    STATUS_DYING = 5,
    STATUS_HOME = 6,
    STATUS_NORESTART = 7,
    STATUS_SERVICE = 8,
    STATUS_TERMINATE = 9
};

typedef struct _aul_app_info {
    int pid;
    char *pkg_name;
    char *app_path;
    char *appid;
    char *pkgid;
    int status;
} aul_app_info;

typedef int (*aul_app_info_iter_fn)(const aul_app_info *ainfo, void *data);

/* Returns the new process id (> 0) or a negative AUL_R_ code. The bundle may be NULL. */
int aul_launch_app(const char *appid, bundle *kb);
/* Walks a snapshot of the running applications; the callback may terminate them. */
int aul_app_get_running_app_info(aul_app_info_iter_fn iter_fn, void *user_param);
int aul_terminate_pid(int pid);
/* The status of a running application, or -1 when it is not running. */
int aul_app_get_status(const char *appid);

#ifdef __cplusplus
}
#endif

#endif
