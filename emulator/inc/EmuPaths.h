// The one place where the platform's fixed file-system paths resolve: under the
// root folder the profile's "paths.root" names, so that tests never write
// outside their own temporary folder. Any thread.
#ifndef VELT_EMULATOR_EMU_PATHS_H
#define VELT_EMULATOR_EMU_PATHS_H

#include <string>

namespace veltemu {

// The root folder (no trailing slash), created on first use.
std::string EmuRootFolder();

// "/opt/usr/apps/x.xml" -> ROOT + "/opt/usr/apps/x.xml". A relative path is
// taken from the root as well.
std::string ResolvePlatformPath(const std::string& platformPath);

}  // namespace veltemu

#endif
