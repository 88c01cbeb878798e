// A spdlog file sink that counts the lines it wrote, so that a benchmark of
// spdlog's asynchronous logger can tell when every line is in the file
// (spdlog's own flush of an asynchronous logger does not wait).
#ifndef VELT_BENCH_COUNTING_FILE_SINK_H
#define VELT_BENCH_COUNTING_FILE_SINK_H

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class CountingFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CountingFileSink(const std::string& path) { m_file.open(path, true); }
    std::atomic<long> nWritten{0};

    // Waits until target lines are written, then flushes the file.
    void WaitFor(long target)
    {
        while (nWritten.load(std::memory_order_acquire) < target) {
            std::this_thread::yield();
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
        nWritten.fetch_add(1, std::memory_order_release);
    }
    void flush_() override { m_file.flush(); }

private:
    spdlog::details::file_helper m_file;
};

#endif
