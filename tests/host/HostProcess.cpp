/*
 * Runs VELT_HOST_BINARY as a child process with posix_spawn. Its standard input, output and error
 * are redirected to host.in, host.out and host.err in the caller's folder. RunHost writes the
 * input first, polls for the child's exit within a bound, kills it past that bound, then reads
 * both outputs back. ReadFile and WriteFile read and write whole files in binary mode.
 */
#include "HostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "TvTestSupport.h"

extern char** environ;

namespace velttest {

namespace {
const int kHostExitBoundMs = 120000;
}

HostRun RunHost(const std::string& folder, const std::vector<std::string>& args, const std::string& input)
{
    const std::string inPath = folder + "/host.in";
    const std::string outPath = folder + "/host.out";
    const std::string errPath = folder + "/host.err";
    WriteFile(inPath, input);

    std::vector<std::string> argv{VELT_HOST_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& arg : argv) {
        // cargv points into argv's strings, so argv must outlive the spawn.
        cargv.push_back(arg.data());
    }
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn answers an error number rather than setting errno. If it fails, run keeps the
    // exit code -1.
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    HostRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << cargv[0] << ": error " << spawned;
        return run;
    }
    int status = 0;
    // WNOHANG makes each check return at once; the wait is bounded at 120000 ms.
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kHostExitBoundMs);
    if (!ended) {
        kill(pid, SIGKILL);
        // The blocking wait reaps the killed child, so status holds its signal.
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "velt-host did not end; killed";
    }
    // For example, a kill by SIGKILL gives 128 + 9 = 137.
    run.nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.strOut = ReadFile(outPath);
    run.strErr = ReadFile(errPath);
    return run;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace velttest
