// {"call": NAME, ...}: builds the request record and calls the named entry
// point. Request thread.
#ifndef VELT_HOST_CALL_TABLE_H
#define VELT_HOST_CALL_TABLE_H

#include "HostRuntime.h"

// The members a call line takes besides "call" and "tag".
extern const char* const kCallMembers;

// Takes the "request" member out of the line.
std::optional<Json::Value> HandleCall(Json::Value& line, HostRuntime& host);

#endif
