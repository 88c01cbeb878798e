// Network connection types.
#ifndef VELT_PLATFORM_NET_CONNECTION_H
#define VELT_PLATFORM_NET_CONNECTION_H

#ifdef __cplusplus
extern "C" {
#endif

// Values are fixed explicitly: 0 means disconnected, and each connected medium has its own number
// from 1 to 5.
typedef enum {
    CONNECTION_TYPE_DISCONNECTED = 0,
    CONNECTION_TYPE_WIFI = 1,
    CONNECTION_TYPE_CELLULAR = 2,
    CONNECTION_TYPE_ETHERNET = 3,
    CONNECTION_TYPE_BT = 4,
    CONNECTION_TYPE_NET_PROXY = 5
} connection_type_e;

#ifdef __cplusplus
}
#endif

#endif
