/*
 * A thread started by the constructor drains a mutex-guarded deque. It swaps out the whole queue,
 * turns the batch into text off the lock, then writes and flushes it in one call before counting
 * it written. The queued and written counters let WaitWritten wait on a snapshot. Close sets the
 * closing flag, after which new records are dropped, and joins the thread once it has written what
 * was left.
 */
#include "OutputWriter.h"

#include <VELTJsonLine.h>

#include <memory>
#include <sstream>
#include <string>

COutputWriter::COutputWriter(std::FILE* out, bool pretty, COutputGate* gate)
    : m_pOut(out), m_bPretty(pretty), m_pGate(gate)
{
    // Started in the body, once every member the thread uses is initialised.
    m_thread = std::thread(&COutputWriter::m_Run, this);
}

COutputWriter::~COutputWriter()
{
    Close();
}

void COutputWriter::Write(Json::Value record)
{
    m_Queue(Queued{std::move(record), std::string()});
}

void COutputWriter::WriteLine(std::string line)
{
    m_Queue(Queued{Json::Value(), std::move(line)});
}

void COutputWriter::m_Queue(Queued queued)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bClosing) {
            return;
        }
        m_stQueue.push_back(std::move(queued));
        ++m_nQueued;
    }
    m_cond.notify_one();
}

void COutputWriter::WaitWritten()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Records queued after this point do not extend the wait.
    const unsigned long long target = m_nQueued;
    m_written.wait(lock, [this, target] { return m_nWritten >= target; });
}

void COutputWriter::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosing = true;
    }
    m_cond.notify_one();
    // A second Close, such as the destructor's after an explicit one, finds the thread already
    // joined.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void COutputWriter::m_Run()
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = m_bPretty ? "  " : "";
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());

    std::deque<Queued> batch;
    std::string text;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [this] { return m_bClosing || !m_stQueue.empty(); });
            // With closing set, the loop keeps running until the queue is empty, so nothing queued
            // before Close is lost.
            if (m_stQueue.empty()) {
                break;  // closing and drained
            }
            batch.swap(m_stQueue);
        }
        // Serialising off the lock keeps Write cheap for the event threads.
        text.clear();
        for (const Queued& queued : batch) {
            if (!queued.line.empty()) {
                text += queued.line;
            } else if (m_bPretty) {
                std::ostringstream line;
                writer->write(queued.record, &line);
                text += line.str();
            } else {
                text += VELTOneLineJson(queued.record);  // the same bytes, much faster
            }
            text += '\n';
        }
        const std::size_t count = batch.size();
        batch.clear();
        if (m_pGate != nullptr) {
            m_pGate->Enter();
        }
        std::fwrite(text.data(), 1, text.size(), m_pOut);
        std::fflush(m_pOut);
        if (m_pGate != nullptr) {
            m_pGate->Leave();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counted only after the flush, so WaitWritten returns once the bytes have left the
            // FILE buffer.
            m_nWritten += count;
        }
        m_written.notify_all();
    }
    std::fflush(m_pOut);
}
