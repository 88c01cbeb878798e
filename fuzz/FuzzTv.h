// What the fuzz targets share: a virtual TV that answers at once, rooted in a
// temporary folder, its content server on loopback, and no way out of either.
#ifndef VELT_FUZZ_FUZZ_TV_H
#define VELT_FUZZ_FUZZ_TV_H

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltfuzz {

// Once per process: loads the fuzz profile (below) over the default one in a
// fresh temporary root, starts the content server, logs to /dev/null and sends
// every transfer that is not for loopback to a closed loopback port.
void StartTv();

// Once per process: a GLib main loop on a thread of its own, where the
// library's timers fire (velt-host runs it on its main thread).
void StartMainLoop();

// Back to the fuzz profile after an input, so that inputs do not depend on
// the ones before them.
void ResetTv();

// The profile StartTv loads: screens, sign-in and web-application answers come
// at once, so that no entry point waits on a person.
Json::Value FuzzProfile();

// Fuzzed profiles may name any folder as the TV's root (and a loaded one
// without a root uses a fixed folder); this sets the temporary one, unless
// "paths" is not an object and the profile is refused anyway.
void PinRoot(Json::Value* profile);

// Lenient parse of fuzzed text (comments and all, as the library's callers
// may send); false when it is not JSON.
bool ParseJson(const uint8_t* data, std::size_t size, Json::Value* value);

}  // namespace veltfuzz

#endif
