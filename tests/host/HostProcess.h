// Runs the real velt-host as a child process, its standard streams in files of
// a folder the caller owns.
#ifndef VELT_TESTS_HOST_PROCESS_H
#define VELT_TESTS_HOST_PROCESS_H

#include <string>
#include <vector>

namespace velttest {

struct HostRun {
    int nExitCode = -1;  // 128 + signal when killed by one
    std::string strOut;
    std::string strErr;
};

// Feeds input to velt-host started with args and waits for its exit; a host
// that has not ended within the (generous) bound is killed and reported.
HostRun RunHost(const std::string& folder, const std::vector<std::string>& args, const std::string& input);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace velttest

#endif
