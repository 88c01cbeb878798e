// Device power: the panel's picture state.
#ifndef VELT_PLATFORM_DEVICE_POWER_H
#define VELT_PLATFORM_DEVICE_POWER_H

#ifdef __cplusplus
extern "C" {
#endif

#define DEVICE_ERROR_NONE 0

typedef enum {
    POWER_STATE_NORMAL = 0,      /* picture on */
    POWER_STATE_PICTURE_OFF = 1  /* panel dark, the TV keeps running */
} power_state_e;

/* 0 on success; force skips the platform's own transition checks. */
int device_power_set_state(int state, int force);

#ifdef __cplusplus
}
#endif

#endif
