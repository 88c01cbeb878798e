/*
 * The host's names for the library's entry points, held in a constant table in which each row
 * pairs a name, a lambda and the row's func names. Each lambda forwards the action to one mediator
 * or helper singleton. FindEntryPoint, EntryPointNames and FuncNames scan the rows in table order
 * and keep no state of their own.
 */
#include "EntryPoints.h"

#include <sstream>

namespace {

// One table row. Its order in the table is the order EntryPointNames reports.
struct NamedEntryPoint {
    // Compared exactly and case-sensitively against the line's "call" value.
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer, and each must
    // return Json::Value. The rest row builds a Json::Value from its mediator's answer.
    VELTEntryPoint entry;
    // The values of "func" it answers, space-separated (for the launch helper,
    // its launch types): the host completes them at a terminal.
    const char* funcs;
};

// Adding an entry point is one line here.
const NamedEntryPoint kEntryPoints[] = {
    {"device", [](action& act) { return CVELTDeviceMediator::GetInstance()->CallDeviceAPI(act); },
     "getModel getModelInfo getModelSeries getPanelType getSWVersionModel"},
    {"vconf", [](action& act) { return CVELTVconfMediator::GetInstance()->CallVconfAPI(act); },
     "vconf_get_int vconf_get_bool vconf_get_dbl vconf_get_str vconf_set_int vconf_set_bool vconf_set_dbl "
     "vconf_set_str setOnChangeHandler unsetOnChangeHandler"},
    {"aul", [](action& act) { return CVELTAULMediator::GetInstance()->CallAulAPI(act); },
     "launchApp launchAppEx terminateApp getForegroundAppID"},
    {"util", [](action& act) { return CVELTUtilMediator::GetInstance()->CallUtilAPI(act); },
     "getVELTVersion onLanguageChangeListener UnregistOnLanguageChangeListener setTimer stopTimer pauseTimer"},
    {"vdutil", [](action& act) { return CVELTVDUtilMediator::GetInstance()->CallVDUtilAPI(act); },
     "IsAvailableAddToHome DeleteCaptureFile GetRerivudoVersion GetRerivudoConnectCount"},
    {"productinfo", [](action& act) { return CVELTProductInfoMediator::GetInstance()->CallProductInfoAPI(act); },
     "getDuid getPsid getSmartTVServerType getSmartTVServerVersion isUDPanelSupported getFirmware getModelCode "
     "getModel getTunerEpop isSoccerModeEnabled getRealModel isTtvSupported getNoGlass3dSupport getLocalSet "
     "getSystemConfig setSystemConfig addSystemConfigChangeListener removeSystemConfigChangeListener getMenuValue "
     "isTVSPicSizeResized getMobileZQInfo getMobileZQTuneInfo getIOTDeviceInfo getSerialNumber"},
    {"rest", [](action& act) { return Json::Value(CVELTRestMediator::GetInstance()->CallRestAPI(act)); },
     "send cancel"},
    {"launch", [](action& act) { return CVELTLaunchHelper::GetInstance()->CallAPI(act); },
     "normal force deeplink native"},
    {"tvs", [](action& act) { return CVELTTVSMediator::GetInstance()->CallTVSAPI(act); },
     "getCurrentSourceInfo setSource setService findService"},
    {"tune", [](action& act) { return CVELTTuneMediator::GetInstance()->CallTuneAPI(act); },
     "setChannelNumberInfo setChannel setAppInfo disconnectSource setSource setPictureOff setPictureNormal "
     "setMVPDChannel setRVUChannel"},
    {"tunehelper", [](action& act) { return CVELTTuneHelper::GetInstance()->CallAPI(act); }, "setChannel"},
    {"tunehelper2", [](action& act) { return CVELTTuneHelperV2::GetInstance()->CallAPI(act); },
     "setChannel setZaplineChannel"},
    {"vantic", [](action& act) { return CVELTVanticMediator::GetInstance()->CallVanticAPI(act); },
     "getBrisenaVersion getRemoteContentConfig getFullChannelList getTunableChannelList makeTVChannelData "
     "getServiceIdFromOnTVProviderAndService getTCServiceIdByProgramSourceID setDeepLink"},
    {"zqhelper", [](action& act) { return CZQHelper::GetInstance()->CallZQHelperAPI(act); },
     "getChList getMVPDChList getMBRChannelNumber"},
    {"zqhelperimp", [](action& act) { return CZQHelperImp::GetInstance()->CallZQHelperAPI(act); },
     "getChList setRefreshInterval getMBRChannelNumber"},
};

}  // namespace

// A linear scan that stops at the first row whose name matches. A name with different case, such
// as "Device", finds nothing and yields null, which HandleCall turns into CBadLine.
VELTEntryPoint FindEntryPoint(const std::string& name)
{
    for (const NamedEntryPoint& entry : kEntryPoints) {
        if (name == entry.name) {
            return entry.entry;
        }
    }
    return nullptr;
}

// Table order, device first and zqhelperimp last; CompleteAt sorts the names itself.
std::vector<std::string> EntryPointNames()
{
    std::vector<std::string> names;
    for (const NamedEntryPoint& entry : kEntryPoints) {
        names.push_back(entry.name);
    }
    return names;
}

// Scans every row and never stops early, so each row carrying the name adds its words. For
// example, "tunehelper" gives {"setChannel"}, "launch" gives normal, force, deeplink and native,
// and an unknown name gives an empty list.
std::vector<std::string> FuncNames(const std::string& call)
{
    std::vector<std::string> names;
    for (const NamedEntryPoint& entry : kEntryPoints) {
        if (call != entry.name) {
            continue;
        }
        std::istringstream words(entry.funcs);
        std::string word;
        // The >> operator splits on any run of whitespace, so no empty names come out.
        while (words >> word) {
            names.push_back(word);
        }
    }
    return names;
}
