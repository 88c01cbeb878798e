/*
 * Stores the value first, so that the re-expansion of the settings store already sees it.
 */
#include "EmuPlaceholders.h"

#include "EmuSettingsStore.h"

namespace veltemu {

void EmuSetPlaceholder(const char* name, const std::string& value)
{
    EmuStorePlaceholderValue(name, value);
    EmuSettingsExpandPlaceholders();
}

}  // namespace veltemu
