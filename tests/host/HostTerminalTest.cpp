// velt-host at a terminal: on a pseudo-terminal it prompts, completes a name
// with Tab, indents the answer, keeps the history, and ends on Ctrl-D.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "TvTestSupport.h"

namespace velttest {
namespace {

const int kBoundMs = 60000;

class HostTerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string folder = (std::filesystem::temp_directory_path() / "velt-host-tty-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) {
            close(m_fd);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void Start()
    {
        Json::Value profile;
        profile["paths"]["root"] = m_folder;
        const std::string profilePath = m_folder + "/profile.json";
        WriteFile(profilePath, profile.toStyledString());
        const std::string home = m_folder;
        m_pid = forkpty(&m_fd, nullptr, nullptr, nullptr);
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("TERM", "xterm", 1);
            execl(VELT_HOST_BINARY, VELT_HOST_BINARY, "--profile", profilePath.c_str(), "--log",
                  (home + "/tv.log").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // Reads the terminal until text has appeared after the last text found.
    bool ReadUntil(const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        const std::size_t from = m_nFound;
        while (m_seen.find(text, from) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd fd{m_fd, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(m_fd, buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            m_seen.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t at = m_seen.find(text, from);
        if (at == std::string::npos) {
            return false;
        }
        m_nFound = at + text.size();
        return true;
    }

    // Keeps the terminal drained: what the host wrote within waitMs goes to m_seen.
    void Drain(int waitMs)
    {
        pollfd fd{m_fd, POLLIN, 0};
        char buffer[4096];
        if (poll(&fd, 1, waitMs) > 0) {
            const ssize_t got = read(m_fd, buffer, sizeof(buffer));
            if (got > 0) {
                m_seen.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }

    // Keys go in only while the host's line editor reads the terminal (raw
    // mode): typed between two lines, in the terminal's line mode, Ctrl-D
    // would be taken by the terminal itself instead of reaching the editor.
    void Type(const std::string& keys)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        termios mode{};
        while (tcgetattr(m_fd, &mode) == 0 && (mode.c_lflag & ICANON) != 0 &&
               std::chrono::steady_clock::now() < end) {
            Drain(10);
        }
        ASSERT_EQ(mode.c_lflag & ICANON, 0u) << "the host never read the terminal in raw mode";
        ASSERT_EQ(write(m_fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    int WaitForExit()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (std::chrono::steady_clock::now() < end) {
            Drain(100);
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

    std::string m_folder;
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_seen;      // everything the terminal showed
    std::size_t m_nFound = 0; // where the last text found ends
};

TEST_F(HostTerminalTest, PromptCompletesAndAnswersIndented)
{
    Start();
    ASSERT_TRUE(ReadUntil("velt> ")) << m_seen;
    // "dev" Tab completes to "device" and closes the string; so does "getModelSer".
    Type("{\"call\": \"dev\t, \"request\": {\"func\": \"getModelSer\t}}\r");
    ASSERT_TRUE(ReadUntil("\"rsp\" : \"TU7000\"")) << m_seen;
    ASSERT_TRUE(ReadUntil("velt> ")) << "no prompt after the answer:\n" << m_seen;
    Type("\x04");  // Ctrl-D on an empty line
    EXPECT_EQ(WaitForExit(), 0) << m_seen;
    // The history keeps the line as completed (spaces written as \040).
    EXPECT_NE(ReadFile(m_folder + "/.velt_host_history")
                  .find(R"({"call":\040"device",\040"request":\040{"func":\040"getModelSeries"}})"),
              std::string::npos);
}

}  // namespace
}  // namespace velttest
