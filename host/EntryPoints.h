// The library's entry points by the names of the host's "call" lines, shared
// with the tests that drive every entry point. Any thread; the table is constant.
#ifndef VELT_HOST_ENTRY_POINTS_H
#define VELT_HOST_ENTRY_POINTS_H

#include <velt-app-fwk.h>

#include <string>
#include <vector>

using VELTEntryPoint = Json::Value (*)(action& act);

// Null when no entry point has that name.
VELTEntryPoint FindEntryPoint(const std::string& name);
std::vector<std::string> EntryPointNames();

#endif
