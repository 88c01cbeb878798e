// A spdlog file sink that counts the lines it wrote, so that a benchmark of
// spdlog's asynchronous logger can tell when every line is in the file
// (spdlog's own flush of an asynchronous logger does not wait).
#ifndef VELT_BENCH_COUNTING_FILE_SINK_H
#define VELT_BENCH_COUNTING_FILE_SINK_H

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <mutex>
#include <string>

#include "CountWaiter.h"

class CountingFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CountingFileSink(const std::string& path) { m_file.open(path, true); }
    long Written() const { return m_written.Count(); }

    // Waits until target lines are written, then flushes the file.
    void WaitFor(long target)
    {
        m_written.WaitFor(target);
        flush();
    }

protected:
    // What basic_file_sink does, and a count.
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        m_file.write(formatted);
        m_written.Add();
    }
    void flush_() override { m_file.flush(); }

private:
    spdlog::details::file_helper m_file;
    CountWaiter m_written;
};

#endif
