// {"host": OPERATION, ...}: the library operations a host calls directly.
// Request thread.
#ifndef VELT_HOST_HOST_OPERATIONS_H
#define VELT_HOST_HOST_OPERATIONS_H

#include <string>
#include <vector>

#include "HostRuntime.h"

std::optional<Json::Value> HandleHostOperation(const Json::Value& line, HostRuntime& host);

std::vector<std::string> HostOperationNames();

// InitializeZQHelper of both channel-list helpers: at start, and on request.
void InitializeChannelListHelpers();

#endif
