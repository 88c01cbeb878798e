// How each row of the system-configuration tables (VELTSystemConfigKeys.h) is
// read and written by the product-information mediator. Constant data, any
// thread.
#ifndef VELT_MEDIATOR_SYSTEM_CONFIG_RULES_H
#define VELT_MEDIATOR_SYSTEM_CONFIG_RULES_H

#include "VELTSystemConfigKeys.h"

enum class ConfigRead { DataService, String, Bool, Int };
enum class ConfigWrite { LowByte, ReadOnly, NotSupported, NoSuchKey };

struct VELT_CONFIG_KEY_RULE {
    ConfigRead eRead;
    ConfigWrite eWrite;
};

enum class MenuRead { Int, ChannelBoundText, Bool };

// Row for row with g_PrdinfoConfigfMap.
extern const VELT_CONFIG_KEY_RULE g_PrdinfoConfigRules[kPrdinfoConfigCount];
// Row for row with g_MenuCaptionMap.
extern const MenuRead g_MenuCaptionReads[kMenuCaptionCount];

#endif
