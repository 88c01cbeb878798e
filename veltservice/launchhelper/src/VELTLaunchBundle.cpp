/*
 * Builds platform bundles from ordered string pairs, and writes launch trace text through prctl
 * with option kTraceOption.
 */
#include "VELTLaunchBundle.h"

#include <sys/prctl.h>

#include <cstring>

#include "VELTLog.h"

namespace {

const int kTraceOption = 666;
const size_t kTraceBytes = 1024;

}  // namespace

VELTBundlePtr VELTMakeBundle(const VELTBundlePairs& pairs)
{
    VELTBundlePtr b(bundle_create());
    if (!b) {
        VELT_LOGE("bundle_create failed");
        return b;
    }
    for (const auto& pair : pairs) {
        int nRet = bundle_add_str(b.get(), pair.first.c_str(), pair.second.c_str());
        // A pair that fails is logged and skipped, and the bundle still comes back holding every
        // pair that was added.
        if (nRet != BUNDLE_ERROR_NONE) {
            VELT_LOGE("bundle_add_str(%s) failed, ret = %d", pair.first.c_str(), nRet);
        }
    }
    return b;
}

void VELTTraceMark(const std::string& text)
{
    // The platform reads at most 1023 characters of a trace text.
    char buffer[kTraceBytes];
    // strncpy leaves the text unterminated when it truncates, so the last byte is set by hand. A
    // 2000-character text reaches the platform as its first 1023 characters.
    std::strncpy(buffer, text.c_str(), kTraceBytes - 1);
    buffer[kTraceBytes - 1] = '\0';
    prctl(kTraceOption, buffer, std::strlen(buffer));
}
