#include "EntryPoints.h"

namespace {

struct NamedEntryPoint {
    const char* name;
    VELTEntryPoint entry;
};

// Adding an entry point is one line here.
const NamedEntryPoint kEntryPoints[] = {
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

VELTEntryPoint FindEntryPoint(const std::string& name)
{
    for (const NamedEntryPoint& entry : kEntryPoints) {
        if (name == entry.name) {
            return entry.entry;
        }
    }
    return nullptr;
}

std::vector<std::string> EntryPointNames()
{
    std::vector<std::string> names;
    for (const NamedEntryPoint& entry : kEntryPoints) {
        names.push_back(entry.name);
    }
    return names;
}
