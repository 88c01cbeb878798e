/*
 * Small helpers: a logged existence check on a path, and in-place replacement of every occurrence
 * of a substring.
 */
#include "VELTCommonUtil.h"

#include <unistd.h>

#include "VELTLog.h"

bool CheckFileExist(const char* path)
{
    VELT_LOGE("[Test::check_existed]:[%s]", path);
    if (access(path, F_OK) == 0) {
        VELT_LOGE("[Test::check_existed] Path/File:[%s] exist", path);
        return true;
    }
    VELT_LOGE("[Test::check_existed] Path/File:[%s] not exist", path);
    return false;
}

void ReplaceStr(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) {
        return;  // nothing sensible to replace; also keeps the scan finite
    }
    std::string::size_type pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Scanning resumes after the inserted text, so that text is never matched again: replacing
        // "a" by "aa" in "a" gives "aa" and stops.
        pos += to.size();
    }
}
