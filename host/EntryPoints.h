// The library's entry points by the names of the host's "call" lines, with
// the "func" names each answers; shared with the tests that drive every entry
// point. Any thread; the table is constant.
#ifndef VELT_HOST_ENTRY_POINTS_H
#define VELT_HOST_ENTRY_POINTS_H

#include <velt-app-fwk.h>

#include <string>
#include <vector>

using VELTEntryPoint = Json::Value (*)(action& act);

// Null when no entry point has that name.
VELTEntryPoint FindEntryPoint(const std::string& name);
std::vector<std::string> EntryPointNames();
// The "func" values the entry point NAME answers (the launch helper: its launch
// types); empty for an unknown name. For completion and help texts.
std::vector<std::string> FuncNames(const std::string& call);

#endif
