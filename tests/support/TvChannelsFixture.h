// A small channel database for the TV-service tests: two services on major 7,
// one on 9 whose name is not valid UCS-2, one on 11 without a service id.
#ifndef VELT_TESTS_TV_CHANNELS_FIXTURE_H
#define VELT_TESTS_TV_CHANNELS_FIXTURE_H

#include <json/json.h>

namespace velttest {

const char kTvChannelsProfile[] = R"({"tv_service": {
    "source_state": 1, "current_source": 0, "current_service": 4097,
    "tv_mode": {"antenna_mode": 1, "service_mode": 0},
    "services": [
      {"12": 4097, "13": 7, "14": 1, "2": 7, "16": {"ucs2": "KOMO"}, "69": {"ucs2": "Zürich 7"},
       "90": "komo-hd", "8": 1},
      {"12": 4098, "13": 7, "14": 2, "2": 8, "16": {"ucs2": "KOMO 2"}},
      {"12": 16, "13": 9, "14": 1, "16": {"bytes_hex": "0041d800"}},
      {"13": 11, "14": 1, "16": {"ucs2": "NOID"}}
    ]}})";

// Recorded calls without their "result" member: what was asked, and
// "failure" where a failure was injected.
inline Json::Value WithoutResults(Json::Value calls)
{
    for (Json::Value& call : calls) {
        call.removeMember("result");
    }
    return calls;
}

}  // namespace velttest

#endif
