// Bundles: string-keyed argument sets handed to the launcher.
#ifndef VELT_PLATFORM_BUNDLE_H
#define VELT_PLATFORM_BUNDLE_H

#ifdef __cplusplus
extern "C" {
#endif

#define BUNDLE_ERROR_NONE 0
#define BUNDLE_ERROR_INVALID_PARAMETER -22
#define BUNDLE_ERROR_KEY_NOT_AVAILABLE -126
#define BUNDLE_ERROR_KEY_EXISTS -17

enum {
    BUNDLE_TYPE_NONE = -1,
    BUNDLE_TYPE_STR = 1,
    BUNDLE_TYPE_STR_ARRAY = 2
};

typedef struct _bundle_t bundle;

bundle *bundle_create(void);
int bundle_free(bundle *b);
int bundle_add_str(bundle *b, const char *key, const char *str);
int bundle_add_str_array(bundle *b, const char *key, const char **str_array, const int len);
/* Points into the bundle; valid until the key is deleted or the bundle freed. */
int bundle_get_str(bundle *b, const char *key, char **str);
const char **bundle_get_str_array(bundle *b, const char *key, int *len);
int bundle_get_type(bundle *b, const char *key);
int bundle_get_count(bundle *b);
int bundle_del(bundle *b, const char *key);

typedef void (*bundle_iterator_t)(const char *key, const int type, const void *kv, void *user_data);
/* Values in insertion order; kv is a const char* for strings, a const char** NULL-terminated list for arrays. */
void bundle_foreach(bundle *b, bundle_iterator_t iter, void *user_data);

#ifdef __cplusplus
}
#endif

#endif
