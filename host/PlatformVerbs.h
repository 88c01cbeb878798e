// {"platform": VERB, ...}: steering and observing the virtual TV. Request thread.
#ifndef VELT_HOST_PLATFORM_VERBS_H
#define VELT_HOST_PLATFORM_VERBS_H

#include <string>
#include <vector>

#include "HostRuntime.h"

std::optional<Json::Value> HandlePlatformVerb(const Json::Value& line, HostRuntime& host);
std::vector<std::string> PlatformVerbNames();

#endif
