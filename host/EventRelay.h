// The host's listener on the library's event forwarding point: each event is
// queued as {"event": ...}, counted for waits and handed to the console, if
// one runs. The listener never blocks.
#ifndef VELT_HOST_EVENT_RELAY_H
#define VELT_HOST_EVENT_RELAY_H

#include "HostRuntime.h"

// Main thread, at start and at the end.
void StartRelayingEvents(HostRuntime* host);
void StopRelayingEvents();

#endif
