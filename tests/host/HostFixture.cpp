/*
 * Gives each HostTest a temporary folder of its own, made by mkdtemp, with a "root" folder inside
 * for the virtual TV. Profiles are written into that folder with their root pointed there, and
 * runs add a log file in the same folder. TearDown removes the whole folder.
 */
#include "HostFixture.h"

#include <cstdlib>
#include <filesystem>

namespace velttest {

void HostTest::SetUp()
{
    std::string folder = (std::filesystem::temp_directory_path() / "velt-host-test-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place, so afterwards folder holds the real name.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    m_folder = folder;
    std::filesystem::create_directory(m_folder + "/root");
}

void HostTest::TearDown()
{
    std::error_code ec;
    // The error_code form keeps removal from throwing during teardown.
    std::filesystem::remove_all(m_folder, ec);
}

std::string HostTest::WriteProfile(const std::string& text)
{
    const std::string path = m_folder + "/profile.json";
    WriteFile(path, text);
    return path;
}

std::string HostTest::RootedProfile(Json::Value profile)
{
    profile["paths"]["root"] = m_folder + "/root";
    return WriteProfile(profile.toStyledString());
}

HostRun HostTest::Run(std::vector<std::string> args, const std::string& input)
{
    args.insert(args.end(), {"--log", m_folder + "/tv.log"});
    return RunHost(m_folder, args, input);
}

std::string Describe(const HostRun& run)
{
    // Standard error is cut to 8000 characters to keep failure messages readable.
    return "exit code " + std::to_string(run.nExitCode) + "\n--- output:\n" + run.strOut + "--- errors:\n" +
           run.strErr.substr(0, 8000);
}

}  // namespace velttest
