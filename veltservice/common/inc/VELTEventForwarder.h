// The one point through which composed event objects leave the library.
// A composing operation logs its event as it always has, then hands the same
// object to the listener, if one is registered. The listener runs on the
// composing thread and must not block. Any thread.
#ifndef VELT_COMMON_EVENT_FORWARDER_H
#define VELT_COMMON_EVENT_FORWARDER_H

#include "VELTExport.h"

#include <json/json.h>

class VELT_API CVELTEventForwarder {
public:
    typedef void (*Listener)(const Json::Value& event);

    // Replaces the listener; nullptr removes it.
    static void SetListener(Listener listener);
    static void Forward(const Json::Value& event);
};

#endif
