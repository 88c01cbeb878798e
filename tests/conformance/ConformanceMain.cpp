// The suite's main: brings the platform up through the adapter, runs the
// tests, lets the adapter tidy up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "PlatformAdapter.h"

namespace veltconformance {
namespace {

ConformanceState g_state;

class PlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Adapter().Adjust(g_state);
        std::string error;
        if (!Adapter().SetUp(g_state, &error)) {
            std::fprintf(stderr, "conformance: the adapter could not set the platform up: %s\n", error.c_str());
            std::exit(2);
        }
    }
    void TearDown() override { Adapter().TearDown(); }
};

}  // namespace

const ConformanceState& State()
{
    return g_state;
}

}  // namespace veltconformance

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new veltconformance::PlatformEnvironment);
    return RUN_ALL_TESTS();
}
