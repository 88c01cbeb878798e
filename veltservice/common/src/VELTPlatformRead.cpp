/*
 * Wraps each platform string getter so that the heap string it hands over is copied into a
 * VELTPlatformText and freed before Adopt returns. Every reader goes through Adopt, so presence
 * always means both the expected success code and a non-null string.
 */
#include "VELTPlatformRead.h"

#include <vconf.h>

#include "VELTPlatformString.h"

namespace {

VELTPlatformText Adopt(int nRet, char* pRaw, int nSuccess)
{
    // Taken into ownership first, so the string is freed on every path, even when the result code
    // is not the success code.
    VELTPlatformString owned(pRaw);
    VELTPlatformText text;
    text.nRet = nRet;
    text.bPresent = nRet == nSuccess && owned != nullptr;
    if (text.bPresent) {
        text.strValue = owned.get();
    }
    return text;
}

}  // namespace

VELTPlatformText VELTReadVconfString(const char* strKey)
{
    char* pRaw = strKey != nullptr ? vconf_get_str(strKey) : nullptr;
    // The settings store gives no result code here, so one is made from the pointer: VCONF_OK when
    // a string came back, VCONF_ERROR otherwise.
    return Adopt(pRaw != nullptr ? VCONF_OK : VCONF_ERROR, pRaw, VCONF_OK);
}

VELTPlatformText VELTReadInfoString(system_info_key_e eKey)
{
    char* pRaw = nullptr;
    const int nRet = system_info_get_value_string(eKey, &pRaw);
    return Adopt(nRet, pRaw, SYSTEM_INFO_ERROR_NONE);
}

VELTPlatformText VELTReadInfoCustomString(const char* strKey)
{
    char* pRaw = nullptr;
    const int nRet = system_info_get_custom_string(strKey, &pRaw);
    return Adopt(nRet, pRaw, SYSTEM_INFO_ERROR_NONE);
}

VELTPlatformText VELTReadSettingsString(system_settings_key_e eKey)
{
    char* pRaw = nullptr;
    const int nRet = system_settings_get_value_string(eKey, &pRaw);
    return Adopt(nRet, pRaw, SYSTEM_SETTINGS_ERROR_NONE);
}
