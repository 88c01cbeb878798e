/*
 * Gives each test a fresh virtual TV rooted in its own mkdtemp folder. Profiles are loaded only
 * after pending notifications settle, and the test can then read back TV state, recent log lines
 * and forwarded events. EventCollector registers a static callback with CVELTEventForwarder and
 * finds its instance through one global pointer held under a mutex. Only the most recently
 * constructed collector receives events, and destroying any collector stops delivery. WaitFor
 * polls every 2 ms until a deadline, and WaitForCount builds on it.
 */
#include "TvTestSupport.h"

#include <VirtualTV.h>
#include <VELTEventForwarder.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace velttest {

Json::Value ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // On a parse error the test is marked failed but goes on, returning whatever the reader left
    // in value.
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        ADD_FAILURE() << "bad JSON in test: " << errors << "\n" << text;
    }
    return value;
}

bool WaitFor(const std::function<bool()>& cond, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even with timeout 0.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TvTest::SetUp()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "velt-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    m_strRoot = tmpl;
    LoadProfile(Json::Value(Json::objectValue));
}

void TvTest::TearDown()
{
    // The result is ignored, so teardown still removes the folder if notifications never settle.
    veltemu::WaitNotificationsIdle(10000);
    std::error_code ec;
    std::filesystem::remove_all(m_strRoot, ec);
}

void TvTest::LoadProfile(const Json::Value& profile)
{
    Json::Value withRoot = profile;
    // Any paths.root in the given profile is overwritten, so every load stays inside this test's
    // folder.
    withRoot["paths"]["root"] = m_strRoot;
    std::string error;
    // Notifications of the previous test must not land in this one.
    ASSERT_TRUE(veltemu::WaitNotificationsIdle(10000));
    ASSERT_TRUE(veltemu::LoadProfile(withRoot, &error)) << error;
    // Clearing here means LogContains and LogCount only see lines logged since the last
    // LoadProfile. Merge does not clear.
    veltemu::ClearRecentLog();
}

void TvTest::Merge(const Json::Value& partial)
{
    std::string error;
    ASSERT_TRUE(veltemu::MergeProfile(partial, &error)) << error;
}

Json::Value TvTest::Observe(const std::string& what)
{
    Json::Value value;
    EXPECT_TRUE(veltemu::Observe(what, &value)) << "cannot observe " << what;
    return value;
}

bool TvTest::LogContains(const std::string& text) const
{
    return LogCount(text) > 0;
}

int TvTest::LogCount(const std::string& text) const
{
    int count = 0;
    // SIZE_MAX asks for every retained line. The count is of lines, so two matches on one line
    // count once.
    for (const std::string& line : veltemu::RecentLogLines(SIZE_MAX)) {
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

namespace {
std::atomic<EventCollector*> g_collector{nullptr};
std::mutex g_collectorMutex;
}  // namespace

EventCollector::EventCollector()
{
    std::lock_guard<std::mutex> lock(g_collectorMutex);
    g_collector = this;
    CVELTEventForwarder::SetListener(&EventCollector::OnEvent);
}

EventCollector::~EventCollector()
{
    // OnEvent uses the pointer only while holding g_collectorMutex, so this destructor waits for
    // an event in progress before clearing the pointer.
    CVELTEventForwarder::SetListener(nullptr);
    std::lock_guard<std::mutex> lock(g_collectorMutex);
    g_collector = nullptr;
}

void EventCollector::OnEvent(const Json::Value& event)
{
    std::lock_guard<std::mutex> globalLock(g_collectorMutex);
    EventCollector* self = g_collector;
    if (self == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_events.push_back(event);
    // The notify has no waiter here, because WaitForCount polls Count through WaitFor instead.
    self->m_cond.notify_all();
}

std::vector<Json::Value> EventCollector::Events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

size_t EventCollector::Count(const std::string& id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const Json::Value& event : m_events) {
        if (event["id"].asString() == id) {
            ++n;
        }
    }
    return n;
}

bool EventCollector::WaitForCount(const std::string& id, size_t count, int timeout_ms) const
{
    return WaitFor([&] { return Count(id) >= count; }, timeout_ms);
}

}  // namespace velttest
