// What sets the two HTTP engines apart, by record type.
#ifndef VELT_COMMON_HTTP_ENGINE_TRAITS_H
#define VELT_COMMON_HTTP_ENGINE_TRAITS_H

#include <type_traits>

#include "VELTHttpRequest.h"

template <class Record>
struct VELTHttpEngineTraits {
    // The applications' engine (CVELTRestMediator); otherwise the library's own
    // (CVELTInternalRestMgr): no DELETE, fixed 60 s time-out, no fresh
    // connections, no token-error watch, no tag or vendor code in key-path URLs,
    // only HTTP/1.x status lines, and replies go to the record's callback.
    static constexpr bool kApplicationEngine = std::is_same<Record, stHttpRequest>::value;
    static constexpr const char* kClassName = kApplicationEngine ? "CVELTRestMediator" : "CVELTInternalRestMgr";
    static constexpr long kInternalTimeoutSeconds = 60;
};

#endif
