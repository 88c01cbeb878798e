// A test that runs the real velt-host in a temporary folder of its own, with
// the virtual TV's root inside it.
#ifndef VELT_TESTS_HOST_FIXTURE_H
#define VELT_TESTS_HOST_FIXTURE_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "HostProcess.h"

namespace velttest {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the profile file of this test and answers its path.
    std::string WriteProfile(const std::string& text);
    // The given profile with the TV's root moved into this test's folder.
    std::string RootedProfile(Json::Value profile);

    // The log goes to a file, so that standard error holds only what the host
    // itself (or a sanitizer) says.
    HostRun Run(std::vector<std::string> args, const std::string& input);

    std::string m_folder;
};

// Exit code, output and errors of a run, for failure messages.
std::string Describe(const HostRun& run);

}  // namespace velttest

#endif
