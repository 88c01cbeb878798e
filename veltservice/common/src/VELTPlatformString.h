// Owner for heap strings the platform hands over; released with free().
#ifndef VELT_COMMON_PLATFORM_STRING_H
#define VELT_COMMON_PLATFORM_STRING_H

#include <cstdlib>
#include <memory>

struct VELTFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

using VELTPlatformString = std::unique_ptr<char, VELTFreeDeleter>;

#endif
