// Per event id: how many events have been written and how many of them waits
// have consumed, so that each wait stands for exactly one more event.
// Any thread; guards the counts with its mutex.
#ifndef VELT_HOST_EVENT_TALLY_H
#define VELT_HOST_EVENT_TALLY_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

class CEventTally {
public:
    void Written(const std::string& id);
    // Waits until an event with this id is written and not yet consumed, then
    // consumes it. False when timeout_ms pass first; nothing is consumed then.
    bool Consume(const std::string& id, int timeout_ms);

private:
    struct Counts {
        unsigned long nWritten = 0;
        unsigned long nConsumed = 0;
    };
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::map<std::string, Counts> m_stCounts;
};

#endif
