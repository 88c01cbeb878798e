// Which callers are the platform's own components. The caller id of a request
// is what the platform's IPC authenticated; whether that caller is one of the
// platform's components (settings, system UI, the pop-up bridge) rather than an
// application is kept by the platform, where applications cannot change it.
#ifndef VELT_PLATFORM_PLATFORM_COMPONENTS_H
#define VELT_PLATFORM_PLATFORM_COMPONENTS_H

#ifdef __cplusplus
extern "C" {
#endif

#define PLATFORM_COMPONENTS_ERROR_NONE 0
#define PLATFORM_COMPONENTS_ERROR_FAILED -1

/* 0 and *is_component 1 when caller_id names a platform component, 0 when it
 * does not; negative when the list cannot be read (callers then treat the
 * caller as an application). Any thread. */
int platform_components_is_component(const char *caller_id, int *is_component);

#ifdef __cplusplus
}
#endif

#endif
