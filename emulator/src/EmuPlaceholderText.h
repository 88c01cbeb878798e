// The placeholder values themselves: which placeholders exist, their current
// values, and the expansion of a text. The settings store expands its strings
// with them; setting a value and re-expanding the store is EmuPlaceholders.h.
// Any thread; the values are guarded by their own mutex, which is taken after
// the store's.
#ifndef VELT_EMULATOR_EMU_PLACEHOLDER_TEXT_H
#define VELT_EMULATOR_EMU_PLACEHOLDER_TEXT_H

#include <string>

namespace veltemu {

extern const char kEmuContentServerPlaceholder[];  // "{content_server}"

// True when text names a known placeholder, set or not.
bool EmuHasPlaceholder(const std::string& text);
// text with every placeholder that is set replaced by its value.
std::string EmuExpandPlaceholders(const std::string& text);
// Stores (or, with an empty value, forgets) a placeholder's value.
void EmuStorePlaceholderValue(const char* name, const std::string& value);

}  // namespace veltemu

#endif
