/*
 * Range checks for channel and source numbers taken from requests; each refusal is logged.
 */
#include "VELTChannelNumber.h"

#include "VELTLog.h"

namespace {

const int kMaxChannelNumber = 65535;

}  // namespace

bool VELTIsChannelNumber(int nMajor, int nMinor)
{
    if (nMajor < 0 || nMajor > kMaxChannelNumber || nMinor < 0 || nMinor > kMaxChannelNumber) {
        VELT_LOGE("channel %d-%d is not a channel number (0 to %d): refused", nMajor, nMinor, kMaxChannelNumber);
        return false;
    }
    return true;
}

bool VELTIsSourceNumber(int nSource, bool bNoneAllowed)
{
    // Negative numbers fail except -1 with bNoneAllowed set: -1 with true passes, while -1 with
    // false and -2 either way fail.
    if (nSource < 0 && !(bNoneAllowed && nSource == -1)) {
        VELT_LOGE("source %d is not a source number: refused", nSource);
        return false;
    }
    return true;
}
