// {"call": NAME, ...}: builds the request record and calls the named entry
// point. Request thread.
#ifndef VELT_HOST_CALL_TABLE_H
#define VELT_HOST_CALL_TABLE_H

#include "HostRuntime.h"

// The members a call line takes besides "tag".
extern const char* const kCallMembers;

std::optional<Json::Value> HandleCall(const Json::Value& line, HostRuntime& host);

#endif
