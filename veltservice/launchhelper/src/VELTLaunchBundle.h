// Bundles of string pairs for the launcher, owned from the moment they are
// made, and the launch trace marker. Any thread; no shared state.
#ifndef VELT_LAUNCHHELPER_LAUNCH_BUNDLE_H
#define VELT_LAUNCHHELPER_LAUNCH_BUNDLE_H

#include <bundle.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct VELTBundleDeleter {
    void operator()(bundle* b) const { bundle_free(b); }
};
using VELTBundlePtr = std::unique_ptr<bundle, VELTBundleDeleter>;

using VELTBundlePairs = std::vector<std::pair<std::string, std::string>>;

// A bundle holding the pairs in order; nullptr when the platform cannot make one.
VELTBundlePtr VELTMakeBundle(const VELTBundlePairs& pairs);

// Writes a trace text for the process-control trace option (666); on a
// platform without it the call fails harmlessly.
void VELTTraceMark(const std::string& text);

#endif
