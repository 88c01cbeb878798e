// Web-application manager: the installed web applications and their records,
// launches (normal, forced, deep link), updates and uninstalls.
//
// Return codes: 0 (WAS_ERROR_NONE) is success unless a function says
// otherwise; update and uninstall answer a non-negative value when the request
// was accepted. Any negative value is a failure; callers must not rely on the
// particular negative value.
//
// Callbacks (was_notify_cb) run on a thread of the application manager, never
// inside the call that registered them, and never with a lock of the manager
// held. Strings handed to a callback are valid only while it runs.
#ifndef VELT_PLATFORM_WAS_H
#define VELT_PLATFORM_WAS_H

#ifdef __cplusplus
extern "C" {
#endif

#define WAS_ERROR_NONE 0
#define WAS_ERROR_FAILED -1
#define WAS_ERROR_NOT_INSTALLED -2
#define WAS_ERROR_INVALID_PARAMETER -3
#define WAS_ERROR_BUSY -4

/* Answers of was_get_metadata_key: WAS_TRUE (0) found, WAS_FALSE not found. */
#define WAS_TRUE 0
#define WAS_FALSE -1

/* Field widths of the application record and the application reference. Each
 * string field is NUL-terminated within its array; unused bytes are zero. */
#define WAS_APP_ID_LEN 128
#define WAS_APP_SHORT_LEN 128
#define WAS_APP_TITLE_LEN 256
#define WAS_APP_PATH_LEN 1024

/* Kind of identifier in was_app_id_s. */
typedef enum {
    WAS_APP_ID_TYPE_APP_ID = 0,   /* the application id (the only kind in use) */
    WAS_APP_ID_TYPE_PACKAGE = 1   /* a package name */
} was_app_id_type_e;

/* Application reference, passed by value. app_id holds at most 127 characters
 * and its terminating NUL. */
typedef struct _was_app_id_s {
    int type;                       /* was_app_id_type_e */
    char app_id[WAS_APP_ID_LEN];
} was_app_id_s;

/* Event types reported to a was_notify_cb.
 * - A launch reports one WAS_EVENT_LAUNCH with progress 100 and the launch
 *   result (0: the application is running).
 * - An update or uninstall reports ..._STARTED (progress 0), zero or more
 *   ..._PROGRESS (progress 1..99, increasing), then exactly one ..._COMPLETED
 *   (progress 100) whose result is 0 on success or a negative code. Nothing
 *   follows COMPLETED for that request. */
typedef enum {
    WAS_EVENT_NONE = 0,
    WAS_EVENT_LAUNCH = 1,
    WAS_EVENT_UPDATE_STARTED = 10,
    WAS_EVENT_UPDATE_PROGRESS = 11,
    WAS_EVENT_UPDATE_COMPLETED = 12,
    WAS_EVENT_UNINSTALL_STARTED = 20,
    WAS_EVENT_UNINSTALL_PROGRESS = 21,
    WAS_EVENT_UNINSTALL_COMPLETED = 22
} was_notify_event_e;

/* app_id: the application the event is about (never NULL for events of this
 * manager, but callers should accept NULL). */
typedef void (*was_notify_cb)(const char *app_id, was_notify_event_e type, int progress, int result,
                              void *user_data);

/* The installed-application record. Each field has the name of the JSON key
 * the launching code fills from it, except app_platform_id, which is reported
 * as "app_vireo_id". Integer flags are 0/1 unless said otherwise. */
typedef struct _was_app_info_s {
    char app_id[WAS_APP_ID_LEN];
    char app_title[WAS_APP_TITLE_LEN];
    char app_installed_path[WAS_APP_PATH_LEN];
    char app_icon_path[WAS_APP_PATH_LEN];
    char app_panel_icon_path[WAS_APP_PATH_LEN];
    char app_version[WAS_APP_SHORT_LEN];
    char install_date[WAS_APP_SHORT_LEN];        /* "YYYYMMDDhhmmss" */
    char app_platform_id[WAS_APP_SHORT_LEN];     /* reported as "app_vireo_id" */
    char app_package_name[WAS_APP_SHORT_LEN];
    char app_widget_category[WAS_APP_SHORT_LEN];
    char app_runtitle[WAS_APP_TITLE_LEN];        /* searched by was_get_appid_by_runtitle */
    char type[WAS_APP_SHORT_LEN];                /* e.g. "webapp" */
    char app_firstscreen_icon_path[WAS_APP_PATH_LEN];
    char gamepad[WAS_APP_SHORT_LEN];
    int app_size;                  /* bytes an update needs */
    int use_count;
    int app_index;
    int app_featured;
    int app_type;
    int installState;
    int is_hidden;
    int is_support_voice;
    int is_support_gesture;
    int is_network;
    int is_removable;
    int is_display;
    int is_lock;
    int is_premium_game;           /* 2: premium game, game terms apply */
    int is_need_login;             /* 1: sign-in required */
    int is_need_update;            /* 1: an update is available */
    int installed_source_type;
    int is_updated;
    int is_ticker;
    int is_multi_screen2;
    int is_multi_tasking;
    int is_usb_app;
    int is_age_auth;
    int app_age_limit;             /* minimum age in years; 0 none */
    int use_gamepad;
    int is_need_uninstall;         /* 1: terminated service, must be uninstalled */
} was_app_info_s;

/* Fills *info (every byte: unused ones are zero) for an installed application.
 * 0 when installed; WAS_ERROR_NOT_INSTALLED (or another negative code) when not,
 * *info then untouched.
 * For C++ callers: when the application database itself fails, this query
 * throws a C++ exception derived from std::exception; catch it. */
int was_get_app_info(const char *app_id, was_app_info_s *info);

/* The id of the installed application whose app_runtitle equals runtitle
 * exactly. 0 and *app_id a heap string (release with free()); otherwise
 * negative and *app_id untouched. */
int was_get_appid_by_runtitle(const char *runtitle, char **app_id);

/* Metadata value of an installed application. key is a URL on the maker's
 * metadata host, e.g. "https://metadata.zelmora.com/tv/metadata/search.format";
 * the manager may match it by its path alone. WAS_TRUE (0) when found: *value
 * is then a heap string (release with free()) or NULL when the application
 * declares the key without a value. WAS_FALSE (or another negative code) when
 * not found; *value is then NULL. */
int was_get_metadata_key(const char *key, const char *app_id, char **value);

/* Launch an installed web application. payload and caller_id may be NULL
 * (treated as ""); cb may be NULL. 0 when the launch was started; the callback
 * then reports WAS_EVENT_LAUNCH. A negative code when it could not be
 * (WAS_ERROR_NOT_INSTALLED for an unknown application); no callback follows.
 * - was_launch_webapp: an ordinary launch; a running application comes to the front;
 * - was_force_launch_webapp: relaunches even when it is running (the payload is
 *   delivered to a fresh start);
 * - was_launch_webapp_for_deeplink: payload is the deep-link payload. */
int was_launch_webapp(const char *app_id, const char *payload, const char *caller_id, was_notify_cb cb,
                      void *user_data);
int was_force_launch_webapp(const char *app_id, const char *payload, const char *caller_id,
                            was_notify_cb cb, void *user_data);
int was_launch_webapp_for_deeplink(const char *app_id, const char *payload, const char *caller_id,
                                   was_notify_cb cb, void *user_data);

/* Update / uninstall an installed application. A non-negative answer means the
 * request was accepted; its progress and result then arrive through cb (see
 * was_notify_event_e). A negative answer means refused; no callback follows.
 * After a successful uninstall the application is no longer installed
 * (was_get_app_info answers WAS_ERROR_NOT_INSTALLED); after a successful
 * update is_need_update is 0 and is_updated 1. */
int was_update_webapp(was_app_id_s app, was_notify_cb cb, void *user_data);
int was_uninstall_webapp(was_app_id_s app, was_notify_cb cb, void *user_data);

#ifdef __cplusplus
}
#endif

#endif
