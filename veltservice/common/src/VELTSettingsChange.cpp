/*
 * Takes the changed key's name from a settings-store node, logging the given text on each failure
 * so that a callback can stop on nullptr.
 */
#include "VELTSettingsChange.h"

#include "VELTLog.h"

const char* VELTChangedKeyName(keynode_t* keynode, const char* szNoNode, const char* szNoName, bool bLogName)
{
    if (keynode == nullptr) {
        if (szNoNode != nullptr) {
            VELT_LOGE("%s", szNoNode);
        }
        return nullptr;
    }
    const char* pKeyName = vconf_keynode_get_name(keynode);
    if (pKeyName == nullptr) {
        VELT_LOGE("%s", szNoName);
        return nullptr;
    }
    if (bLogName) {
        VELT_LOGI("keyname = %s", pKeyName);
    }
    return pKeyName;
}
