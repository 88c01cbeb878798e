#include "HostOperations.h"

#include <glib.h>
#include <velt-app-fwk.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <map>
#include <memory>

#include "LineMembers.h"
#include "NamedTable.h"

namespace {

// The subscriber's opaque pointer is whatever integer the line gives.
void* UserData(const Json::Value& line)
{
    const int64_t value = line.isMember("userdata") ? IntMember(line, "userdata") : 0;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

Json::Value Subscribe(const Json::Value& line)
{
    return CVELTVconfMediator::GetInstance()->m_SubscribeKeyChanged(StringMember(line, "key"), UserData(line));
}

Json::Value Unsubscribe(const Json::Value& line)
{
    return CVELTVconfMediator::GetInstance()->m_UnsubscribeKeyChanged(StringMember(line, "key"), UserData(line));
}

Json::Value SubscribeLanguage(const Json::Value& line)
{
    return CVELTUtilMediator::GetInstance()->m_SubscribeKeyChanged(UserData(line));
}

Json::Value UnsubscribeLanguage(const Json::Value& line)
{
    return CVELTUtilMediator::GetInstance()->m_UnsubscribeKeyChanged(UserData(line));
}

Json::Value AddSystemConfigListener(const Json::Value& line)
{
    const int nKey = static_cast<int>(IntMember(line, "key", INT32_MIN, INT32_MAX));
    return CVELTProductInfoMediator::GetInstance()->m_AddSystemConfigChangeListener(nKey, UserData(line));
}

Json::Value RemoveSystemConfigListener(const Json::Value& line)
{
    const int nKey = static_cast<int>(IntMember(line, "key", INT32_MIN, INT32_MAX));
    return CVELTProductInfoMediator::GetInstance()->m_RemoveSystemConfigChangeListener(nKey, UserData(line));
}

// Runs job on the main loop's thread and waits for its answer. The job goes to
// the default context as a source of its own, so it never runs on the calling
// thread, even before the loop starts.
Json::Value OnMainLoop(std::function<Json::Value()> job)
{
    struct MainLoopCall {
        std::function<Json::Value()> job;
        std::promise<Json::Value> answer;
    };
    // GLib's own locking hands the call over, but the thread sanitizer cannot
    // see it: this lock, taken on both sides, makes the hand-over visible.
    static std::mutex s_handOver;
    std::future<Json::Value> answer;
    {
        std::lock_guard<std::mutex> lock(s_handOver);
        auto call = std::make_shared<MainLoopCall>();
        call->job = std::move(job);
        answer = call->answer.get_future();

        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                { std::lock_guard<std::mutex> seen(s_handOver); }
                auto& held = *static_cast<std::shared_ptr<MainLoopCall>*>(data);
                held->answer.set_value(held->job());
                return G_SOURCE_REMOVE;
            },
            new std::shared_ptr<MainLoopCall>(call),
            [](gpointer data) { delete static_cast<std::shared_ptr<MainLoopCall>*>(data); });
        g_source_attach(source, nullptr);
        g_source_unref(source);
    }

    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        throw CBadLine("the main loop did not answer within 30 s");
    }
    return answer.get();
}

// The records of the armed timers, by id. Main-loop thread only. A one-shot
// record is released by the utility mediator when it fires; its entry then
// dangles until the id is armed again, and is trusted only while the mediator
// still lists the id.
std::map<int, TIMER_DATA*>& TimerRecords()
{
    static auto* records = new std::map<int, TIMER_DATA*>();
    return *records;
}

bool TimerArmed(int nTimerID)
{
    for (const TIMER_DATA& data : CVELTUtilMediator::GetInstance()->m_vTimerList) {
        if (data.nTimerID == nTimerID) {
            return true;
        }
    }
    return false;
}

// Answers false for an id that is still armed.
Json::Value SetTimer(const Json::Value& line)
{
    const int nTimerID = static_cast<int>(IntMember(line, "timerID", INT32_MIN, INT32_MAX));
    const int eType = static_cast<int>(IntMember(line, "type", INT32_MIN, INT32_MAX));
    const int nDelay = static_cast<int>(IntMember(line, "delay", 0, 600000));
    return OnMainLoop([=]() -> Json::Value {
        if (TimerArmed(nTimerID)) {
            return false;
        }
        TIMER_DATA* pData = new TIMER_DATA{nTimerID, eType, nDelay, 0};
        pData->hdl = g_timeout_add(static_cast<guint>(nDelay), CVELTUtilMediator::m_TimerCB, pData);
        CVELTUtilMediator::GetInstance()->m_vTimerList.push_back(*pData);
        TimerRecords()[nTimerID] = pData;
        return true;
    });
}

// Answers false when no timer with that id is armed (a one-shot that fired).
Json::Value ClearTimer(const Json::Value& line)
{
    const int nTimerID = static_cast<int>(IntMember(line, "timerID", INT32_MIN, INT32_MAX));
    return OnMainLoop([=]() -> Json::Value {
        if (!TimerArmed(nTimerID)) {
            return false;
        }
        TIMER_DATA* pData = TimerRecords()[nTimerID];
        TimerRecords().erase(nTimerID);
        g_source_remove(pData->hdl);
        CVELTUtilMediator::GetInstance()->m_ClearTimerData(nTimerID);
        delete pData;
        return true;
    });
}

Json::Value UpdateConnectCount(const Json::Value& line)
{
    CVELTVDUtilMediator::GetInstance()->m_UpdateRerivudoConnectCount(StringMember(line, "appid"));
    return true;
}

Json::Value ResetLibCurl(const Json::Value&)
{
    CVELTRestMediator::GetInstance()->ResetLibCurl();
    return true;
}

}  // namespace

void InitializeChannelListHelpers()
{
    CZQHelperImp::GetInstance()->InitializeZQHelper();
    CZQHelper::GetInstance()->InitializeZQHelper();
}

namespace {

Json::Value InitMSOAPI(const Json::Value&)
{
    CVELTTVStatus::GetInstance()->InitMSOAPI();
    return true;
}

struct HostOperation {
    const char* name;
    Json::Value (*run)(const Json::Value& line);
    const char* members;  // besides "host" and "tag"
};

Json::Value InitializeZQHelper(const Json::Value&)
{
    InitializeChannelListHelpers();
    return Json::Value();
}

const HostOperation kOperations[] = {
    {"subscribe", Subscribe, "key userdata"},
    {"unsubscribe", Unsubscribe, "key userdata"},
    {"subscribeLanguage", SubscribeLanguage, "userdata"},
    {"unsubscribeLanguage", UnsubscribeLanguage, "userdata"},
    {"addSystemConfigListener", AddSystemConfigListener, "key userdata"},
    {"removeSystemConfigListener", RemoveSystemConfigListener, "key userdata"},
    {"setTimer", SetTimer, "timerID type delay"},
    {"clearTimer", ClearTimer, "timerID"},
    {"UpdateRerivudoConnectCount", UpdateConnectCount, "appid"},
    {"ResetLibCurl", ResetLibCurl, ""},
    {"InitMSOAPI", InitMSOAPI, ""},
    {"InitializeZQHelper", InitializeZQHelper, ""},
};

}  // namespace

std::optional<Json::Value> HandleHostOperation(const Json::Value& line, HostRuntime&)
{
    const std::string name = StringMember(line, "host");
    const HostOperation& operation = RequireByName(kOperations, name, "host operation");
    ExpectOnlyMembers(line, "host", name, operation.members);
    Json::Value answer(Json::objectValue);
    answer["result"] = operation.run(line);
    answer["host"] = name;
    return answer;
}

std::vector<std::string> HostOperationNames()
{
    return NamesOf(kOperations);
}
