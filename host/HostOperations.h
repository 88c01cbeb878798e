// {"host": OPERATION, ...}: the library operations a host calls directly.
// Request thread.
#ifndef VELT_HOST_HOST_OPERATIONS_H
#define VELT_HOST_HOST_OPERATIONS_H

#include "HostRuntime.h"

std::optional<Json::Value> HandleHostOperation(const Json::Value& line, HostRuntime& host);

// InitializeZQHelper of both channel-list helpers: at start, and on request.
void InitializeChannelListHelpers();

#endif
