// What the platform conformance suite asks of the platform it runs against,
// beyond the platform headers: a platform in a known state. An integrator
// writes one adapter for their platform (tests/conformance/virtual-tv/ is the
// virtual TV's) and links it, the suite and their platform into one program.
#ifndef VELT_CONFORMANCE_PLATFORM_ADAPTER_H
#define VELT_CONFORMANCE_PLATFORM_ADAPTER_H

#include <string>

namespace veltconformance {

// The state the suite's tests rely on. The names are the suite's defaults; an
// adapter may change them (Adjust) to what its platform holds.
struct ConformanceState {
    // Settings store: four keys, one per type, that exist with these values
    // and that the suite may write.
    std::string strIntKey = "db/velt-conformance/int";
    std::string strBoolKey = "db/velt-conformance/bool";
    std::string strDoubleKey = "db/velt-conformance/double";
    std::string strStringKey = "db/velt-conformance/string";
    int nIntValue = 7;
    bool bBoolValue = true;
    double dDoubleValue = 0.25;
    std::string strStringValue = "conformance";
    // A key that does not exist.
    std::string strMissingKey = "db/velt-conformance/absent";

    // Launcher: an application that may be launched and terminated.
    std::string strNativeAppId = "org.example.conformance.native";

    // Web-application manager: an installed application with this run title,
    // whose launch and update succeed; an id that is not installed.
    std::string strWebAppId = "3209990000001";
    std::string strWebAppRunTitle = "VeltConformanceApp";
    std::string strMissingWebAppId = "3209990000999";

    // Sign-in service: a user is signed in and has a token, and the identity
    // query is answered.

    // Platform components: a caller the platform counts as one of its own
    // components, and one it counts as an application.
    std::string strComponentId = "org.example.conformance.component";
    std::string strApplicationId = "org.example.conformance.app";
};

class PlatformAdapter {
public:
    virtual ~PlatformAdapter() = default;

    // Lets the adapter rename what its platform holds; before SetUp.
    virtual void Adjust(ConformanceState& state) {}
    // Once before the tests: brings the platform up in that state. False with
    // *error when it cannot; the suite then stops.
    virtual bool SetUp(const ConformanceState& state, std::string* error) = 0;
    // Once after the tests.
    virtual void TearDown() {}

    // Makes the TV service end a channel search, so that it sends
    // SIGNAL_SEARCH_CHANNEL_DONE to the registered callbacks. False when the
    // platform cannot be made to (the test is then skipped).
    virtual bool FinishChannelSearch() { return false; }
};

// The adapter the suite runs with: defined once, in the adapter's source.
PlatformAdapter& Adapter();

// The state the adapter set up (after Adjust); valid while the tests run.
const ConformanceState& State();

}  // namespace veltconformance

#endif
