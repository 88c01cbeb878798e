// {"call": NAME, ...}: builds the request record and calls the named entry
// point. Request thread.
#ifndef VELT_HOST_CALL_TABLE_H
#define VELT_HOST_CALL_TABLE_H

#include <string>
#include <vector>

#include "HostRuntime.h"

std::optional<Json::Value> HandleCall(const Json::Value& line, HostRuntime& host);

// The names a "call" line may give, in table order.
std::vector<std::string> CallNames();

#endif
