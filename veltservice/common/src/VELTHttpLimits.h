// Bounds on what applications' HTTP requests may hold: how long a transfer may
// receive nothing, and how many transfers a caller, and all callers together,
// may have in flight. Library settings (docs/settings.md), read at each use.
// Any thread.
#ifndef VELT_COMMON_HTTP_LIMITS_H
#define VELT_COMMON_HTTP_LIMITS_H

#include <cstdint>
#include <memory>
#include <string>

// Seconds a transfer may receive nothing before it ends as a time-out.
long VELTHttpIdleSeconds();

// A caller's time-out in milliseconds as whole seconds: a positive value below
// one second counts as one second; zero or a negative value counts as absent
// (fallback), so no caller can ask for a transfer without a time-out.
int32_t VELTTimeoutSeconds(int nMilliseconds, int32_t nFallback);

// A slot for one transfer in flight; the slot is given back when the handle
// goes (with the request record that holds it). Null when the caller, or all
// callers together, are at their cap: the request is then refused.
using VELTTransferSlot = std::shared_ptr<void>;
VELTTransferSlot VELTTakeTransferSlot(const std::string& strCaller);

#endif
