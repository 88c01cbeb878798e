// Recorded calls of one platform area: a bounded list of JSON records, oldest
// first, and a recording-only section built on it for areas without a profile
// member. EmuCallLog itself is not locked (its owner guards it);
// EmuCallLogSection may be used from any thread.
#ifndef VELT_EMULATOR_EMU_CALL_LOG_H
#define VELT_EMULATOR_EMU_CALL_LOG_H

#include "EmuSection.h"

#include <json/json.h>

#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace veltemu {

class EmuCallLog {
public:
    static const std::size_t kMaxCalls = 1000;  // the most recent are kept

    // Appends a record and answers it, for the caller to complete.
    Json::Value& Add(Json::Value record)
    {
        m_calls.push_back(std::move(record));
        while (m_calls.size() > kMaxCalls) {
            m_calls.pop_front();
        }
        return m_calls.back();
    }
    void Clear() { m_calls.clear(); }
    Json::Value ToJson() const
    {
        Json::Value calls(Json::arrayValue);
        for (const Json::Value& call : m_calls) {
            calls.append(call);
        }
        return calls;
    }

private:
    std::deque<Json::Value> m_calls;
};

// An area that only records: observed under one name, cleared by Reset and load.
class EmuCallLogSection : public EmuSection {
public:
    explicit EmuCallLogSection(const char* observeName) : m_observeName(observeName) {}

    const char* Name() const override { return nullptr; }
    bool Validate(const Json::Value&, EmuApply, const std::string&, std::string*) const override { return true; }
    void Apply(const Json::Value&, EmuApply) override {}

    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.Clear();
    }

    std::vector<std::string> ObserveNames() const override { return {m_observeName}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *value = m_calls.ToJson();
        return true;
    }

    void Record(Json::Value record)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.Add(std::move(record));
    }

private:
    const char* m_observeName;
    mutable std::mutex m_mutex;
    EmuCallLog m_calls;
};

}  // namespace veltemu

#endif
