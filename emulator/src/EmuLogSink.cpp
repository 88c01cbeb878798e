// Where log lines go: the sink (file or standard error) and the recent ring.
//
// A logging thread appends its lines to a buffer of its own, under a lock only
// the drain ever contends for, so threads that log at the same moment do not
// meet. Each line takes a number from one counter; the drain (the writer
// thread, Flush, or a reader of the recent lines) takes every number below the
// counter's value at its start, sorted, so the file keeps the order in which
// lines were logged, across threads too. Lines numbered later wait for the
// next drain.
#include "EmuLog.h"

#include <dlog.h>

#include "EmuLifecycle.h"
#include "VirtualTV.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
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
const std::chrono::milliseconds kBatchDelay(5);
// Buffers keep their capacity between batches up to this size; a rare huge
// line (a whole channel list) does not keep its memory for ever.
const std::size_t kKeptBufferBytes = 1 << 20;
// A thread that logs this much before the batch delay is over wakes the
// writer at once: a busy thread can fill megabytes in one delay, and a buffer
// past the size kept would be given back and grown again, copy after copy,
// at every batch.
const std::size_t kEarlyDrainBytes = 256 << 10;

void Recycle(std::string* buffer)
{
    if (buffer->capacity() > kKeptBufferBytes) {
        std::string().swap(*buffer);
    } else {
        buffer->clear();
    }
}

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

// A record in a thread's buffer: number, length, priority, then the line with its '\n'.
const std::size_t kRecordHead = sizeof(std::uint64_t) + sizeof(std::uint32_t) + sizeof(std::int32_t);

struct ThreadLog {
    std::mutex mutex;      // the owner's; the drain's for a moment per pass
    std::string records;   // under mutex
    bool retired = false;  // under mutex: the thread has ended
    std::string drained;   // the drain's own, keeps its capacity between passes
};

struct Record {
    std::uint64_t number;
    const char* line;
    std::uint32_t len;  // with the '\n'
    std::int32_t prio;
};

void AppendRecord(std::string* out, std::uint64_t number, std::int32_t prio, const char* line, std::size_t len)
{
    const std::uint32_t len32 = static_cast<std::uint32_t>(len);
    char head[kRecordHead];
    std::memcpy(head, &number, sizeof(number));
    std::memcpy(head + sizeof(number), &len32, sizeof(len32));
    std::memcpy(head + sizeof(number) + sizeof(len32), &prio, sizeof(prio));
    out->append(head, kRecordHead);
    out->append(line, len);
}

bool Earlier(const Record& a, const Record& b) { return a.number < b.number; }

// Each buffer's records are in number order already (one thread numbers its
// lines one after the other), so merging the runs orders them all in fewer
// steps than a sort. runs: where each run starts in records.
void MergeRuns(std::vector<Record>* records, std::vector<std::size_t>* runs)
{
    runs->push_back(records->size());
    while (runs->size() > 2) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i + 1 < runs->size(); i += 2) {
            const std::size_t end = i + 2 < runs->size() ? (*runs)[i + 2] : (*runs)[i + 1];
            std::inplace_merge(records->begin() + (*runs)[i], records->begin() + (*runs)[i + 1],
                               records->begin() + end, Earlier);
            (*runs)[kept++] = (*runs)[i];
        }
        (*runs)[kept++] = records->size();
        runs->resize(kept);
    }
}

void ParseRecords(const std::string& data, std::vector<Record>* out)
{
    std::size_t at = 0;
    while (at + kRecordHead <= data.size()) {
        Record record;
        std::memcpy(&record.number, data.data() + at, sizeof(record.number));
        std::memcpy(&record.len, data.data() + at + sizeof(record.number), sizeof(record.len));
        std::memcpy(&record.prio, data.data() + at + sizeof(record.number) + sizeof(record.len), sizeof(record.prio));
        record.line = data.data() + at + kRecordHead;
        out->push_back(record);
        at += kRecordHead + record.len;
    }
}

// The lowest priority a line goes anywhere with (the sink or the ring); asked
// before every line, so a plain global rather than a member of the sink.
std::atomic<int> g_nKeptFrom{0};

class LogSink {
public:
    LogSink()
    {
        // Marks a thread's buffer retired when the thread ends; the drain
        // frees it once empty.
        pthread_key_create(&m_key, [](void* log) {
            ThreadLog* own = static_cast<ThreadLog*>(log);
            std::lock_guard<std::mutex> lock(own->mutex);
            own->retired = true;
        });
    }

    void Write(int prio, const char* line, std::size_t len)
    {
        ThreadLog& own = OwnLog();
        bool bFilled;  // once per batch and thread: the drain empties the buffer
        {
            std::lock_guard<std::mutex> lock(own.mutex);
            const std::size_t before = own.records.size();
            AppendRecord(&own.records, m_next.fetch_add(1), prio, line, len);
            bFilled = before < kEarlyDrainBytes && own.records.size() >= kEarlyDrainBytes;
        }
        State state = m_state.load();
        if (state == State::Idle) {
            std::lock_guard<std::mutex> lock(m_wakeMutex);
            if (m_state.load() == State::Idle) {
                StartWriter();
            }
            state = m_state.load();
        }
        if (state == State::Stopped) {
            Flush();  // no writer any more: the logging thread writes
        } else if (bFilled) {
            m_drainSoon.store(true);
            std::lock_guard<std::mutex> lock(m_wakeMutex);
            m_wake.notify_one();
        } else if (m_writerSleeping.load() && m_writerSleeping.exchange(false)) {
            // One wake-up per sleep: the lines logged until the writer runs
            // find the flag cleared and do not take the lock again.
            std::lock_guard<std::mutex> lock(m_wakeMutex);
            m_wake.notify_one();
        }
    }

    // Writes every line logged before the call.
    void Flush()
    {
        std::lock_guard<std::mutex> lock(m_drainMutex);
        DrainLocked();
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
        std::lock_guard<std::mutex> lock(m_drainMutex);
        DrainLocked();  // lines logged so far belong to the old sink
        if (m_fd != STDERR_FILENO) {
            ::close(m_fd);
        }
        m_fd = fd;
        m_bTerminal = ::isatty(fd) == 1;
        UpdateKeptLocked();
        return true;
    }

    void SetWriteHooks(std::function<void()> before, std::function<void()> after)
    {
        std::lock_guard<std::mutex> lock(m_drainMutex);
        DrainLocked();
        m_before = std::move(before);
        m_after = std::move(after);
    }

    // kEmuLogAuto for either: the other, or the terminal default, decides.
    // Lines logged so far were logged under the old level.
    void SetProfileLevel(int level)
    {
        std::lock_guard<std::mutex> lock(m_drainMutex);
        DrainLocked();
        m_nProfileLevel = level;
        UpdateKeptLocked();
    }
    void SetOverrideLevel(int level)
    {
        std::lock_guard<std::mutex> lock(m_drainMutex);
        DrainLocked();
        m_nOverrideLevel = level;
        UpdateKeptLocked();
    }

    void SetCapacity(std::size_t lines)
    {
        std::lock_guard<std::mutex> lock(m_drainMutex);
        if (lines == m_ring.size()) {
            return;  // every load re-applies the bound; keep the lines
        }
        DrainLocked();
        std::vector<std::string> kept = RecentLocked(lines);
        m_ring.assign(lines, std::string());
        m_start = 0;
        m_count = 0;
        for (std::string& line : kept) {
            Remember(line.data(), line.size());
        }
        UpdateKeptLocked();
    }

    std::vector<std::string> Recent(std::size_t max)
    {
        std::lock_guard<std::mutex> lock(m_drainMutex);
        DrainLocked();
        return RecentLocked(max);
    }

    std::size_t HeldBytes()
    {
        std::lock_guard<std::mutex> lock(m_drainMutex);
        DrainLocked();
        std::size_t bytes = 0;
        for (const std::string& line : m_ring) {
            bytes += line.capacity();
        }
        return bytes;
    }

    void ClearRecent()
    {
        std::lock_guard<std::mutex> lock(m_drainMutex);
        DrainLocked();
        m_start = 0;
        m_count = 0;
    }

    void Stop()
    {
        std::lock_guard<std::mutex> stopLock(m_stopMutex);
        std::thread writer;
        {
            std::lock_guard<std::mutex> lock(m_wakeMutex);
            m_state.store(State::Stopped);
            writer = std::move(m_writer);
            m_wake.notify_all();
        }
        if (writer.joinable()) {
            writer.join();
        }
        Flush();
    }

private:
    enum class State { Idle, Running, Stopped };

    ThreadLog& OwnLog()
    {
        auto* own = static_cast<ThreadLog*>(pthread_getspecific(m_key));
        if (own == nullptr) {
            own = new ThreadLog();
            {
                std::lock_guard<std::mutex> lock(m_registryMutex);
                m_logs.push_back(own);
            }
            pthread_setspecific(m_key, own);
        }
        return *own;
    }

    // Moves every line numbered below the counter's present value to the
    // sink and the ring, in number order.
    void DrainLocked()
    {
        const std::uint64_t end = m_next.load();
        m_records.clear();
        m_runs.assign(1, 0);
        ParseRecords(m_held, &m_records);
        {
            std::lock_guard<std::mutex> lock(m_registryMutex);
            std::size_t kept = 0;
            for (ThreadLog* log : m_logs) {
                bool retired;
                Recycle(&log->drained);
                {
                    std::lock_guard<std::mutex> logLock(log->mutex);
                    log->records.swap(log->drained);
                    retired = log->retired;
                }
                m_runs.push_back(m_records.size());
                ParseRecords(log->drained, &m_records);
                if (retired) {
                    m_retired.push_back(log);  // freed once its lines are out
                } else {
                    m_logs[kept++] = log;
                }
            }
            m_logs.resize(kept);
        }
        MergeRuns(&m_records, &m_runs);
        const int level = SinkLevelLocked();
        std::string held;
        for (const Record& record : m_records) {
            if (record.number < end) {
                if (record.prio >= level) {
                    m_out.append(record.line, record.len);
                }
                Remember(record.line, record.len - 1);
            } else {
                AppendRecord(&held, record.number, record.prio, record.line, record.len);
            }
        }
        m_held.swap(held);
        m_drainedTo.store(end);
        for (ThreadLog* log : m_retired) {
            delete log;
        }
        m_retired.clear();
        if (!m_out.empty()) {
            if (m_before) {
                m_before();
            }
            WriteAll(m_fd, m_out);
            if (m_after) {
                m_after();
            }
        }
        Recycle(&m_out);
    }

    // A person at a terminal wants the warnings, not every line a request writes.
    int SinkLevelLocked() const
    {
        if (m_nOverrideLevel != kEmuLogAuto) {
            return m_nOverrideLevel;
        }
        if (m_nProfileLevel != kEmuLogAuto) {
            return m_nProfileLevel;
        }
        return m_bTerminal ? DLOG_WARN : 0;
    }

    // The ring keeps every line; without one, the sink's level decides.
    void UpdateKeptLocked()
    {
        g_nKeptFrom.store(m_ring.empty() ? SinkLevelLocked() : 0, std::memory_order_relaxed);
    }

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

    // Under m_wakeMutex.
    void StartWriter()
    {
        EmuThreadStarting();
        m_writer = std::thread(&LogSink::RunWriter, this);
        m_state.store(State::Running);
    }

    void RunWriter()
    {
        pthread_setname_np(pthread_self(), "velt-tv-log");
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_wakeMutex);
                m_wake.wait(lock, [this] {
                    // A logger reads m_writerSleeping after taking its number,
                    // this thread reads the counter after setting it: one of
                    // the two sees the other, so no line is left waiting. Set
                    // again before each look: the logger that woke this thread
                    // cleared it, and a Flush may have taken its line already.
                    m_writerSleeping.store(true);
                    return m_state.load() == State::Stopped || m_next.load() != m_drainedTo.load();
                });
                m_writerSleeping.store(false);
                m_wake.wait_for(lock, kBatchDelay,
                                [this] { return m_state.load() == State::Stopped || m_drainSoon.load(); });
                m_drainSoon.store(false);  // this pass drains what filled it
                if (m_state.load() == State::Stopped) {
                    return;  // Stop writes the rest
                }
            }
            Flush();
        }
    }

    pthread_key_t m_key;
    std::atomic<std::uint64_t> m_next{0};  // the next line's number

    std::mutex m_registryMutex;  // m_logs; taken before a ThreadLog's mutex
    std::vector<ThreadLog*> m_logs;

    std::mutex m_drainMutex;  // all below up to m_wakeMutex; taken before m_registryMutex
    std::vector<Record> m_records;
    std::vector<std::size_t> m_runs;  // where each buffer's records start in m_records
    std::vector<ThreadLog*> m_retired;
    std::string m_held;  // records numbered at or after the last drain's end
    std::string m_out;
    int m_fd = STDERR_FILENO;
    bool m_bTerminal = ::isatty(STDERR_FILENO) == 1;
    int m_nProfileLevel = kEmuLogAuto;
    int m_nOverrideLevel = kEmuLogAuto;  // SetLogLevel's, which outlives profiles
    std::function<void()> m_before;      // around each write to the sink
    std::function<void()> m_after;
    std::vector<std::string> m_ring = std::vector<std::string>(kDefaultRecentLines);
    std::size_t m_start = 0;
    std::size_t m_count = 0;
    std::atomic<std::uint64_t> m_drainedTo{0};

    std::mutex m_wakeMutex;  // m_writer; the writer's sleep
    std::condition_variable m_wake;
    std::atomic<State> m_state{State::Idle};
    std::atomic<bool> m_writerSleeping{false};
    std::atomic<bool> m_drainSoon{false};  // a buffer passed kEarlyDrainBytes
    std::thread m_writer;

    std::mutex m_stopMutex;
};

LogSink& Sink()
{
    static auto* sink = new LogSink();  // never destroyed: static destructors log too
    return *sink;
}

}  // namespace

void EmuLogWrite(int prio, const char* line, std::size_t len) { Sink().Write(prio, line, len); }
void EmuLogSetCapacity(std::size_t lines) { Sink().SetCapacity(lines); }
void EmuLogSetProfileLevel(int prio) { Sink().SetProfileLevel(prio); }
bool EmuLogKeeps(int prio) { return prio >= g_nKeptFrom.load(std::memory_order_relaxed); }

void SetLogWriteHooks(std::function<void()> before, std::function<void()> after)
{
    Sink().SetWriteHooks(std::move(before), std::move(after));
}

bool SetLogLevel(const std::string& level, std::string* error)
{
    int prio = kEmuLogAuto;
    if (!EmuLogLevelByName(level, &prio)) {
        if (error != nullptr) {
            *error = "unknown log level \"" + level + "\"";
        }
        return false;
    }
    Sink().SetOverrideLevel(prio);
    return true;
}
void EmuLogStop() { Sink().Stop(); }

bool SetLogFile(const std::string& path, std::string* error) { return Sink().SetFile(path, error); }
std::vector<std::string> RecentLogLines(std::size_t max) { return Sink().Recent(max); }
void ClearRecentLog() { Sink().ClearRecent(); }
std::size_t RecentLogBytes() { return Sink().HeldBytes(); }
void FlushLog() { Sink().Flush(); }

}  // namespace veltemu
