// Small helpers shared by the mediators. Any thread.
#ifndef VELT_COMMON_UTIL_H
#define VELT_COMMON_UTIL_H

#include <string>

#include "VELTExport.h"

VELT_API bool CheckFileExist(const char* path);
// Replaces every occurrence of from, left to right; inserted text is never rescanned.
VELT_API void ReplaceStr(std::string& text, const std::string& from, const std::string& to);

#endif
