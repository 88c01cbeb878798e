#include "HostOperations.h"

#include <velt-app-fwk.h>

#include <cstdint>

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

Json::Value ResetLibCurl(const Json::Value&)
{
    CVELTRestMediator::GetInstance()->ResetLibCurl();
    return true;
}

Json::Value InitMSOAPI(const Json::Value&)
{
    CVELTTVStatus::GetInstance()->InitMSOAPI();
    return true;
}

struct HostOperation {
    const char* name;
    Json::Value (*run)(const Json::Value& line);
};

const HostOperation kOperations[] = {
    {"subscribe", Subscribe},
    {"unsubscribe", Unsubscribe},
    {"ResetLibCurl", ResetLibCurl},
    {"InitMSOAPI", InitMSOAPI},
};

}  // namespace

std::optional<Json::Value> HandleHostOperation(const Json::Value& line, HostRuntime&)
{
    const std::string name = StringMember(line, "host");
    const HostOperation& operation = RequireByName(kOperations, name, "host operation");
    Json::Value answer(Json::objectValue);
    answer["result"] = operation.run(line);
    answer["host"] = name;
    return answer;
}
