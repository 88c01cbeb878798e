// What the tests share: a virtual TV laid out in a temporary folder, an event
// collector on the library's forwarding point, and bounded waits.
#ifndef VELT_TESTS_TV_TEST_SUPPORT_H
#define VELT_TESTS_TV_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velttest {

Json::Value ParseJson(const std::string& text);

// Polls cond until it holds or the bound passes; the bound is generous on purpose.
bool WaitFor(const std::function<bool()>& cond, int timeout_ms = 10000);

// Each test gets the default TV (plus the test's profile) rooted in its own
// temporary folder; the recent log starts empty.
class TvTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lays the given profile over the default one, keeping the test's root.
    void LoadProfile(const Json::Value& profile);
    void Merge(const Json::Value& partial);
    Json::Value Observe(const std::string& what);

    const std::string& Root() const { return m_strRoot; }
    bool LogContains(const std::string& text) const;
    // Number of recent log lines containing text.
    int LogCount(const std::string& text) const;

private:
    std::string m_strRoot;
};

// Collects every event handed to the library's forwarding point while alive.
class EventCollector {
public:
    EventCollector();
    ~EventCollector();
    EventCollector(const EventCollector&) = delete;
    EventCollector& operator=(const EventCollector&) = delete;

    std::vector<Json::Value> Events() const;
    // Waits until at least count events with this id have arrived.
    bool WaitForCount(const std::string& id, size_t count, int timeout_ms = 10000) const;
    size_t Count(const std::string& id) const;

private:
    static void OnEvent(const Json::Value& event);
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    std::vector<Json::Value> m_events;
};

}  // namespace velttest

#endif
