// Where log lines go: the sink (file or standard error) and the recent ring.
#include "EmuLog.h"

#include "EmuLifecycle.h"
#include "VirtualTV.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace veltemu {
namespace {

const std::size_t kDefaultRecentLines = 20000;
const std::size_t kSlotSlack = 256;  // bytes a ring slot may hold beyond twice its line
// The writer gathers lines for a moment before writing, so that a busy
// process wakes it once per batch rather than once per line.
const std::size_t kBatchBytes = 64 * 1024;
const std::chrono::milliseconds kBatchDelay(5);

void WriteAll(int fd, const std::string& data)
{
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the sink is gone; the ring still has the lines
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

class LogSink {
public:
    void Write(const char* line, std::size_t len)
    {
        bool synchronous = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Remember(line, len - 1);
            const bool wasEmpty = m_pending.empty();
            m_pending.append(line, len);
            if (m_state == State::Idle) {
                StartWriter();
            }
            if (m_state == State::Stopped) {
                synchronous = true;
            } else if (wasEmpty || (m_pending.size() >= kBatchBytes && m_pending.size() - len < kBatchBytes)) {
                m_cond.notify_one();
            }
        }
        if (synchronous) {
            Flush();
        }
    }

    // Writes what is pending, in order with the writer thread's batches.
    void Flush()
    {
        std::lock_guard<std::mutex> writeLock(m_writeMutex);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_batch.swap(m_pending);
        }
        WriteAll(m_fd, m_batch);
        m_batch.clear();
    }

    bool SetFile(const std::string& path, std::string* error)
    {
        int fd = STDERR_FILENO;
        if (!path.empty()) {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (error != nullptr) {
                    *error = "cannot open log file " + path + ": " + std::strerror(errno);
                }
                return false;
            }
        }
        Flush();  // lines logged so far belong to the old sink
        std::lock_guard<std::mutex> writeLock(m_writeMutex);
        if (m_fd != STDERR_FILENO) {
            ::close(m_fd);
        }
        m_fd = fd;
        return true;
    }

    void SetCapacity(std::size_t lines)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (lines == m_ring.size()) {
            return;  // every load re-applies the bound; keep the lines
        }
        std::vector<std::string> kept = RecentLocked(lines);
        m_ring.assign(lines, std::string());
        m_start = 0;
        m_count = 0;
        for (std::string& line : kept) {
            Remember(line.data(), line.size());
        }
    }

    std::vector<std::string> Recent(std::size_t max)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return RecentLocked(max);
    }

    std::size_t HeldBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::size_t bytes = 0;
        for (const std::string& line : m_ring) {
            bytes += line.capacity();
        }
        return bytes;
    }

    void ClearRecent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_start = 0;
        m_count = 0;
    }

    void Stop()
    {
        std::lock_guard<std::mutex> stopLock(m_stopMutex);
        std::thread writer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_state = State::Stopped;
            writer = std::move(m_writer);
            m_cond.notify_all();
        }
        if (writer.joinable()) {
            writer.join();
        }
        Flush();
    }

private:
    enum class State { Idle, Running, Stopped };

    // Ring slots are reused, so a steady stream of lines allocates nothing. A
    // slot much larger than its new line gives its buffer back: otherwise every
    // slot would in time hold the longest line ever logged, and the ring grow
    // to many times the lines it keeps.
    void Remember(const char* text, std::size_t len)
    {
        if (m_ring.empty()) {
            return;
        }
        std::size_t slot = (m_start + m_count) % m_ring.size();
        if (m_count == m_ring.size()) {
            m_start = (m_start + 1) % m_ring.size();
        } else {
            ++m_count;
        }
        std::string& kept = m_ring[slot];
        if (kept.capacity() > 2 * len + kSlotSlack) {
            std::string(text, len).swap(kept);
        } else {
            kept.assign(text, len);
        }
    }

    std::vector<std::string> RecentLocked(std::size_t max) const
    {
        std::size_t n = std::min(max, m_count);
        std::vector<std::string> lines;
        lines.reserve(n);
        for (std::size_t i = m_count - n; i < m_count; ++i) {
            lines.push_back(m_ring[(m_start + i) % m_ring.size()]);
        }
        return lines;
    }

    void StartWriter()
    {
        EmuThreadStarting();
        m_writer = std::thread(&LogSink::RunWriter, this);
        m_state = State::Running;
    }

    void RunWriter()
    {
        pthread_setname_np(pthread_self(), "velt-tv-log");
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cond.wait(lock, [this] { return !m_pending.empty() || m_state == State::Stopped; });
                m_cond.wait_for(lock, kBatchDelay, [this] {
                    return m_pending.size() >= kBatchBytes || m_state == State::Stopped;
                });
                if (m_state == State::Stopped) {
                    return;  // Stop writes the rest
                }
            }
            Flush();
        }
    }

    std::mutex m_mutex;  // m_pending, the ring, m_state, m_writer
    std::condition_variable m_cond;
    std::string m_pending;
    std::vector<std::string> m_ring = std::vector<std::string>(kDefaultRecentLines);
    std::size_t m_start = 0;
    std::size_t m_count = 0;
    State m_state = State::Idle;
    std::thread m_writer;

    std::mutex m_writeMutex;  // m_fd, m_batch; taken before m_mutex
    int m_fd = STDERR_FILENO;
    std::string m_batch;

    std::mutex m_stopMutex;
};

LogSink& Sink()
{
    static auto* sink = new LogSink();  // never destroyed: static destructors log too
    return *sink;
}

}  // namespace

void EmuLogWrite(const char* line, std::size_t len) { Sink().Write(line, len); }
void EmuLogSetCapacity(std::size_t lines) { Sink().SetCapacity(lines); }
void EmuLogStop() { Sink().Stop(); }

bool SetLogFile(const std::string& path, std::string* error) { return Sink().SetFile(path, error); }
std::vector<std::string> RecentLogLines(std::size_t max) { return Sink().Recent(max); }
void ClearRecentLog() { Sink().ClearRecent(); }
std::size_t RecentLogBytes() { return Sink().HeldBytes(); }
void FlushLog() { Sink().Flush(); }

}  // namespace veltemu
