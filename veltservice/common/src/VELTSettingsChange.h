// What every settings-change callback does first: take the changed key's
// name from the node the settings store hands over. The store's notification
// thread; no state.
#ifndef VELT_COMMON_SETTINGS_CHANGE_H
#define VELT_COMMON_SETTINGS_CHANGE_H

#include <vconf.h>

// The changed key's name, valid during the callback; nullptr when the node
// is missing (szNoNode logged, when given) or has no name (szNoName logged).
// A name found is logged "keyname = %s" when bLogName is set.
const char* VELTChangedKeyName(keynode_t* keynode, const char* szNoNode, const char* szNoName, bool bLogName);

#endif
