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
#include <string>
#include <thread>

// Lets a line editor share the terminal with the output: the writer enters
// the gate before it writes a batch and leaves it after.
class COutputGate {
public:
    virtual ~COutputGate() = default;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
};

class COutputWriter {
public:
    // gate may be null; it must outlive the writer.
    COutputWriter(std::FILE* out, bool pretty, COutputGate* gate = nullptr);
    ~COutputWriter();
    COutputWriter(const COutputWriter&) = delete;
    COutputWriter& operator=(const COutputWriter&) = delete;

    // Queues one record; never blocks on the output. Dropped after Close.
    void Write(Json::Value record);
    // Queues a record its caller has already written on one line, for a
    // record too costly to copy (an event held by the library). Only when
    // not Pretty(); dropped after Close.
    void WriteLine(std::string line);
    bool Pretty() const { return m_bPretty; }
    // Waits until every record queued before the call has been written.
    void WaitWritten();
    // Writes everything queued so far, then stops the writer thread. The
    // owner's thread only.
    void Close();

private:
    // One of the two is set: a record to write, or its line already written.
    struct Queued {
        Json::Value record;
        std::string line;
    };

    void m_Queue(Queued queued);
    void m_Run();

    std::FILE* m_pOut;
    const bool m_bPretty;
    COutputGate* const m_pGate;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::condition_variable m_written;
    std::deque<Queued> m_stQueue;
    unsigned long long m_nQueued = 0;   // records ever queued
    unsigned long long m_nWritten = 0;  // records ever written
    bool m_bClosing = false;
    std::thread m_thread;
};

#endif
