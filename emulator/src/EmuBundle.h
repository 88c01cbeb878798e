// Bundles: ordered string and string-array values by key. A bundle belongs to
// its caller and, as on the platform, is used by one thread at a time; the
// emulator keeps no shared state for bundles.
#ifndef VELT_EMULATOR_EMU_BUNDLE_H
#define VELT_EMULATOR_EMU_BUNDLE_H

#include <bundle.h>
#include <json/json.h>

namespace veltemu {

// {"key": "string" | ["a", "b"]}; null for a NULL bundle.
Json::Value EmuBundleToJson(bundle* b);

}  // namespace veltemu

#endif
