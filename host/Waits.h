// {"wait": "event" | "ms", ...}: sequencing a script against events and time.
// Request thread.
#ifndef VELT_HOST_WAITS_H
#define VELT_HOST_WAITS_H

#include <string>
#include <vector>

#include "HostRuntime.h"

std::optional<Json::Value> HandleWait(const Json::Value& line, HostRuntime& host);
std::vector<std::string> WaitNames();

#endif
