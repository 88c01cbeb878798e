// A virtual TV described the way the tune helper looks at it: country, how it
// receives television, the operator configuration; and the records of its tunes.
#ifndef VELT_TESTS_TUNE_TEST_SUPPORT_H
#define VELT_TESTS_TUNE_TEST_SUPPORT_H

#include <json/json.h>

#include <string>

#include "TvTestSupport.h"

namespace velttest {

struct TvShape {
    std::string country = "US";
    std::string deviceType = "ANT";  // "strDeviceType" of the operator configuration
    std::string ipControl;
    std::string selectedMvpd;
    int source = 0;
};

class TuneTest : public TvTest {
protected:
    // The shape, plus extra laid over it.
    void UseTv(const TvShape& shape, const Json::Value& extra = Json::Value(Json::objectValue));
    // The recorded TV-service calls of one kind, in order, numbers as parsed from text.
    Json::Value TvCalls(const std::string& call);
    // Launches of one application, in order.
    Json::Value Launches(const std::string& appId);
};

}  // namespace velttest

#endif
