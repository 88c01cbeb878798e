// The fixed tables that turn the small key numbers applications use into
// settings-store paths, and how each row is read and written. Constant data,
// any thread.
#ifndef VELT_MEDIATOR_SYSTEM_CONFIG_KEYS_H
#define VELT_MEDIATOR_SYSTEM_CONFIG_KEYS_H

#include <cstddef>

#include "VELTExport.h"

struct VELT_CONFIG_KEY_MAP {
    int nKey;  // equals the row's position
    char szPath[1024];
};

enum class ConfigRead { DataService, String, Bool, Int };
enum class ConfigWrite { LowByte, ReadOnly, NotSupported, NoSuchKey };

struct VELT_CONFIG_KEY_RULE {
    ConfigRead eRead;
    ConfigWrite eWrite;
};

enum class MenuRead { Int, ChannelBoundText, Bool };

constexpr size_t kPrdinfoConfigCount = 56;
constexpr size_t kMenuCaptionCount = 18;

VELT_API extern const VELT_CONFIG_KEY_MAP g_PrdinfoConfigfMap[kPrdinfoConfigCount];
// Row for row with g_PrdinfoConfigfMap.
extern const VELT_CONFIG_KEY_RULE g_PrdinfoConfigRules[kPrdinfoConfigCount];

VELT_API extern const VELT_CONFIG_KEY_MAP g_MenuCaptionMap[kMenuCaptionCount];
// Row for row with g_MenuCaptionMap.
extern const MenuRead g_MenuCaptionReads[kMenuCaptionCount];

#endif
