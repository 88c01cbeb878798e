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

#ifdef __cplusplus
}
#endif

#endif
