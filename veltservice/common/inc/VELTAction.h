// The request record the host builds for every entry point.
#ifndef VELT_COMMON_ACTION_H
#define VELT_COMMON_ACTION_H

#include <json/json.h>

#include <cstdint>
#include <string>

struct action {
    int32_t nReserved = 0;     // the host's; never read by the library
    std::string strCaller;     // identity of the requesting application
    Json::Value jsonRequest;   // {"func": NAME, "params": {...}, ...}
    Json::Value jsonReserved;  // the host's; never read or written by the library
};

#endif
