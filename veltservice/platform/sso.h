// Sign-in service.
#ifndef VELT_PLATFORM_SSO_H
#define VELT_PLATFORM_SSO_H

#ifdef __cplusplus
extern "C" {
#endif

#define SSO_ERROR_NONE 0
#define SSO_ERROR_FAILED -1

enum {
    SSO_LOGIN_STATE_LOGGED_OUT = 0,
    SSO_LOGIN_STATE_LOGGED_IN = 1
};

/* 0 when the state could be read; *state is 1 while a user is signed in. */
int sso_get_login_state(int *state);
/* 0 and a heap copy of the user's authentication token, released with free(). */
int sso_get_auth_token(char **token);

/* Screens of sso_show. Other numbers are refused (SSO_ERROR_FAILED). */
#define SSO_SCREEN_GAME_TERMS 8
#define SSO_SCREEN_SIGN_IN 30

/* Result codes handed to the screen callbacks. */
#define SSO_RESULT_OK 0          /* the screen did its job: signed in / terms agreed */
#define SSO_RESULT_CANCELED -2   /* the user closed it without doing so */

/* State of a screen as reported to sso_show_cb. */
typedef enum {
    SSO_POPUP_STATE_CLOSED = 0,   /* the screen has closed; result says how */
    SSO_POPUP_STATE_SHOWING = 1   /* the screen is up; a later call reports its closing */
} sso_popup_state;

/* Called on a thread of the sign-in service, never inside sso_show: first with
 * SSO_POPUP_STATE_SHOWING once the screen is up, then once with
 * SSO_POPUP_STATE_CLOSED when it closes. A screen that the user never closes
 * reports nothing further, so a waiter needs a bound of its own. */
typedef void (*sso_show_cb)(void *user_data, int result, sso_popup_state state);

/* Shows a screen (SSO_SCREEN_...) on behalf of caller_id. option: 0.
 * 0 when the screen is being shown (the callback follows); otherwise negative
 * and no callback. After the sign-in screen closes, sso_get_login_state tells
 * whether the user signed in; after the terms screen, sso_get_term_state tells
 * whether they agreed. */
int sso_show(int screen, int option, const char *caller_id, sso_show_cb cb, void *user_data);

/* 0 when the state could be read; *state is 1 when the signed-in user agreed
 * to the named terms ("user_game_tc": game terms and conditions), else 0. */
int sso_get_term_state(const char *term, int *state);

/* Called once on a thread of the sign-in service with the identity of the
 * signed-in user. result 0 when the query was answered. birthday: "YYYYMMDD"
 * when the user's age is certified; NULL or "" when it is not. Callers must not
 * assume eight characters. identify_url: where the user can certify, or NULL.
 * Both strings are valid only while the callback runs. */
typedef void (*sso_identify_user_info_cb)(void *user_data, int result, char *birthday, char *identify_url);

/* Starts the identity query. 0 when started (the callback follows, unless the
 * service never answers: callers need a bound); otherwise negative and no callback. */
int sso_identify_current_user_info(sso_identify_user_info_cb cb, void *user_data);

#ifdef __cplusplus
}
#endif

#endif
