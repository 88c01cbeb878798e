/*
 * Counts, per event id and under one mutex, how many events were written and how many were
 * consumed. Written wakes every waiter. Consume claims exactly one written, unclaimed event.
 * Either call creates an id's counts on first use.
 */
#include "EventTally.h"

#include <chrono>

void CEventTally::Written(const std::string& id)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_stCounts[id].nWritten;
    }
    m_cond.notify_all();
}

bool CEventTally::Consume(const std::string& id, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Counts& counts = m_stCounts[id];
    if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [&counts] { return counts.nWritten > counts.nConsumed; })) {
        return false;
    }
    ++counts.nConsumed;
    return true;
}
