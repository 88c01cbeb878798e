// The fixed tables that turn the small key numbers applications use into
// settings-store paths. Constant data, any thread.
#ifndef VELT_MEDIATOR_SYSTEM_CONFIG_KEYS_H
#define VELT_MEDIATOR_SYSTEM_CONFIG_KEYS_H

#include <cstddef>

#include "VELTExport.h"

struct VELT_CONFIG_KEY_MAP {
    int nKey;  // equals the row's position
    char szPath[1024];
};

constexpr size_t kPrdinfoConfigCount = 56;
constexpr size_t kMenuCaptionCount = 18;

VELT_API extern const VELT_CONFIG_KEY_MAP g_PrdinfoConfigfMap[kPrdinfoConfigCount];
VELT_API extern const VELT_CONFIG_KEY_MAP g_MenuCaptionMap[kMenuCaptionCount];

#endif
