// A spdlog file sink that counts the lines it wrote, so that a benchmark of
// spdlog's asynchronous logger can tell when every line is in the file
// (spdlog's own flush of an asynchronous logger does not wait).
#ifndef VELT_BENCH_COUNTING_FILE_SINK_H
#define VELT_BENCH_COUNTING_FILE_SINK_H

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>

class CountingFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CountingFileSink(const std::string& path) { m_file.open(path, true); }
    std::atomic<long> nWritten{0};

    // Waits until target lines are written, then flushes the file. The
    // caller sleeps: spinning, it would take a core from the logging thread.
    void WaitFor(long target)
    {
        {
            std::unique_lock<std::mutex> lock(m_waitMutex);
            // Sequentially consistent with the writer's count and test: one of
            // the two sees the other's store.
            m_target.store(target);
            m_reached.wait(lock, [&] { return nWritten.load() >= target; });
            m_target.store(LONG_MAX, std::memory_order_relaxed);
        }
        flush();
    }

protected:
    // What basic_file_sink does, and a count.
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        m_file.write(formatted);
        if (nWritten.fetch_add(1) + 1 >= m_target.load()) {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            m_reached.notify_one();
        }
    }
    void flush_() override { m_file.flush(); }

private:
    spdlog::details::file_helper m_file;
    std::atomic<long> m_target{LONG_MAX};
    std::mutex m_waitMutex;
    std::condition_variable m_reached;
};

#endif
