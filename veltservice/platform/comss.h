// Content-service policy library.
#ifndef VELT_PLATFORM_COMSS_H
#define VELT_PLATFORM_COMSS_H

#ifdef __cplusplus
extern "C" {
#endif

#define COMSS_ERROR_NONE 0
#define COMSS_ERROR_NOT_FOUND -2

/* 0 and a heap copy of the target-group tag of the service, released with free(). */
int comss_get_target_group_tag_by_service(const char *service, char **tag);

#ifdef __cplusplus
}
#endif

#endif
