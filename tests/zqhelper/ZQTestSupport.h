// The channel-list tests' TV: operator configurations and channel lists of the
// content-server client, and a GLib main loop running for the whole program
// on a thread of its own, as the host's does.
#ifndef VELT_TESTS_ZQ_TEST_SUPPORT_H
#define VELT_TESTS_ZQ_TEST_SUPPORT_H

#include <json/json.h>

#include <string>

#include "TvTestSupport.h"

namespace velttest {

// A partial profile: the country, the IP-control and provider settings, the
// operator configuration ("source", "strDeviceType") and both channel lists.
Json::Value ZQProfile(const std::string& country, const std::string& ipControl, int source,
                      const std::string& deviceType);

}  // namespace velttest

#endif
