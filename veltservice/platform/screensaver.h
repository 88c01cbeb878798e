// Screen saver timer.
#ifndef VELT_PLATFORM_SCREENSAVER_H
#define VELT_PLATFORM_SCREENSAVER_H

#ifdef __cplusplus
extern "C" {
#endif

#define SCREENSAVER_ERROR_NONE 0

/* Restarts the screen saver's idle timer. */
int screensaver_reset(void);

#ifdef __cplusplus
}
#endif

#endif
