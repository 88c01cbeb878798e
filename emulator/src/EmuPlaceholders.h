// Placeholders in profile settings for what the TV knows only while it runs:
// "{content_server}" stands for the content server's address while it runs.
// The settings store keeps the text as written and hands out the expansion
// (EmuPlaceholderText.h); a placeholder that is not set stays as written.
// Any thread.
#ifndef VELT_EMULATOR_EMU_PLACEHOLDERS_H
#define VELT_EMULATOR_EMU_PLACEHOLDERS_H

#include <string>

#include "EmuPlaceholderText.h"

namespace veltemu {

// Sets (or, with an empty value, unsets) a placeholder, and re-expands the
// settings that use it; changed keys notify their subscribers.
void EmuSetPlaceholder(const char* name, const std::string& value);

}  // namespace veltemu

#endif
