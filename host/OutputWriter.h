// The one ordered path to standard output: records are queued by any thread and
// written, whole and in queue order, by the writer's own thread, so that no
// caller (event listeners above all) ever waits on the output stream.
// Any thread; guards the queue with its mutex.
#ifndef VELT_HOST_OUTPUT_WRITER_H
#define VELT_HOST_OUTPUT_WRITER_H

#include <json/json.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

class COutputWriter {
public:
    COutputWriter(std::FILE* out, bool pretty);
    ~COutputWriter();
    COutputWriter(const COutputWriter&) = delete;
    COutputWriter& operator=(const COutputWriter&) = delete;

    // Queues one record; never blocks on the output. Dropped after Close.
    void Write(Json::Value record);
    // Writes everything queued so far, then stops the writer thread. The
    // owner's thread only.
    void Close();

private:
    void m_Run();

    std::FILE* m_pOut;
    const bool m_bPretty;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Json::Value> m_stQueue;
    bool m_bClosing = false;
    std::thread m_thread;
};

#endif
