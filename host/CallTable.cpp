#include "CallTable.h"

#include <velt-app-fwk.h>

#include "LineMembers.h"
#include "NamedTable.h"

namespace {

using EntryPoint = Json::Value (*)(action& act);

struct CallEntry {
    const char* name;
    EntryPoint entry;
};

// Adding an entry point is one line here.
const CallEntry kCalls[] = {
    {"device", [](action& act) { return CVELTDeviceMediator::GetInstance()->CallDeviceAPI(act); }},
    {"vconf", [](action& act) { return CVELTVconfMediator::GetInstance()->CallVconfAPI(act); }},
    {"aul", [](action& act) { return CVELTAULMediator::GetInstance()->CallAulAPI(act); }},
    {"util", [](action& act) { return CVELTUtilMediator::GetInstance()->CallUtilAPI(act); }},
    {"vdutil", [](action& act) { return CVELTVDUtilMediator::GetInstance()->CallVDUtilAPI(act); }},
    {"productinfo", [](action& act) { return CVELTProductInfoMediator::GetInstance()->CallProductInfoAPI(act); }},
    {"rest", [](action& act) { return Json::Value(CVELTRestMediator::GetInstance()->CallRestAPI(act)); }},
    {"launch", [](action& act) { return CVELTLaunchHelper::GetInstance()->CallAPI(act); }},
    {"tvs", [](action& act) { return CVELTTVSMediator::GetInstance()->CallTVSAPI(act); }},
    {"tune", [](action& act) { return CVELTTuneMediator::GetInstance()->CallTuneAPI(act); }},
    {"tunehelper", [](action& act) { return CVELTTuneHelper::GetInstance()->CallAPI(act); }},
    {"tunehelper2", [](action& act) { return CVELTTuneHelperV2::GetInstance()->CallAPI(act); }},
    {"vantic", [](action& act) { return CVELTVanticMediator::GetInstance()->CallVanticAPI(act); }},
    {"zqhelper", [](action& act) { return CZQHelper::GetInstance()->CallZQHelperAPI(act); }},
    {"zqhelperimp", [](action& act) { return CZQHelperImp::GetInstance()->CallZQHelperAPI(act); }},
};

}  // namespace

std::optional<Json::Value> HandleCall(const Json::Value& line, HostRuntime&)
{
    const std::string name = StringMember(line, "call");
    const CallEntry& call = RequireByName(kCalls, name, "call");
    action act;
    act.nReserved = 0;
    act.strCaller = OptionalStringMember(line, "caller", "");
    act.jsonRequest = OptionalObjectMember(line, "request");
    act.jsonReserved = Json::Value();

    Json::Value answer(Json::objectValue);
    answer["answer"] = call.entry(act);
    answer["call"] = name;
    return answer;
}

std::vector<std::string> CallNames()
{
    std::vector<std::string> names;
    for (const CallEntry& call : kCalls) {
        names.push_back(call.name);
    }
    return names;
}
