/*
 * Decides, from the key text and the platform's component check, whether a caller may write a
 * settings-store key. A key is protected when it is not in plain form or when it matches a table
 * row, either as a prefix or exactly. A protected key is writable only by a platform component;
 * any other key is writable by anyone.
 */
#include "VELTCallerPolicy.h"

#include <platform_components.h>

#include "VELTLog.h"

namespace {

// A row of the protected-key table: with bPrefix set, any key starting with strKey matches;
// otherwise only the identical key does.
struct ProtectedKey {
    const char* strKey;
    bool bPrefix;  // every key below it
};

const ProtectedKey kProtectedKeys[] = {
    {"rtc/db/comss/gpmurl/", true},  // where key paths send the platform's credentials
    {"db/velt/", true},              // the library's own settings
    {"db/dorn/rest/", true},         // the token state
    {"db/mvpd_list/", true},         // operator selection and IP control
    {"db/mw/mso_config", false},     // operator configuration
};

bool IsPlainKey(const std::string& strKey)
{
    // Splits the key on '/' and checks every part. "db/velt/x" passes. "/db", "db//velt",
    // "db/velt/" and "db/../velt" each have an empty, "." or ".." part and fail.
    size_t start = 0;
    while (true) {
        const size_t end = strKey.find('/', start);
        const std::string part = strKey.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

}  // namespace

bool VELTIsPlatformComponent(const std::string& strCaller)
{
    int nComponent = 0;
    const int nRet = platform_components_is_component(strCaller.c_str(), &nComponent);
    if (nRet != PLATFORM_COMPONENTS_ERROR_NONE) {
        VELT_LOGE("platform_components_is_component fail, ret = %d", nRet);
        return false;
    }
    return nComponent == 1;
}

bool VELTIsProtectedSetting(const std::string& strKey)
{
    if (!IsPlainKey(strKey)) {
        return true;
    }
    for (const ProtectedKey& entry : kProtectedKeys) {
        if (entry.bPrefix ? strKey.compare(0, std::char_traits<char>::length(entry.strKey), entry.strKey) == 0
                          : strKey == entry.strKey) {
            return true;
        }
    }
    return false;
}

bool VELTMayWriteSetting(const std::string& strCaller, const std::string& strKey)
{
    if (!VELTIsProtectedSetting(strKey) || VELTIsPlatformComponent(strCaller)) {
        return true;
    }
    VELT_LOGE("caller [%s] may not write [%s]: refused", strCaller.c_str(), strKey.c_str());
    return false;
}
