// The one point through which composed event objects leave the library.
// A composing operation logs its event as it always has, then hands the same
// object to the listener, if one is registered. The listener runs on the
// composing thread and must not block. Any thread.
#ifndef VELT_COMMON_EVENT_FORWARDER_H
#define VELT_COMMON_EVENT_FORWARDER_H

#include "VELTExport.h"

#include <json/json.h>

#include <string>

class VELT_API CVELTEventForwarder {
public:
    typedef void (*Listener)(const Json::Value& event);
    // For a listener that passes events on as text: also given the event's
    // one-line text (VELTOneLineJson, VELTJsonLine.h) when its composer made
    // it anyway (a reply it logged), else null.
    typedef void (*TextListener)(const Json::Value& event, const std::string* oneLine);

    // Each replaces the one listener, of either kind; nullptr removes it.
    static void SetListener(Listener listener);
    static void SetTextListener(TextListener listener);

    static void Forward(const Json::Value& event);
    // oneLine: the event's one-line text, exactly as VELTOneLineJson writes it.
    static void Forward(const Json::Value& event, const std::string& oneLine);
};

#endif
