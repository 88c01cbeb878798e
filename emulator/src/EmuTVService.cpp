// The TV-service middleware (TVServiceAPI) and its "tv_service" section: the
// source state, current source and service, TV mode, picture size and the
// channel database (signals live in EmuTVServiceSignals.cpp). Proxies are thin
// handles onto the one state; the section keeps the live ones so that a
// foreign or twice-destroyed pointer is ignored and counted instead of freed. Calls that change the TV are recorded.
// Any thread; state, proxies and recordings are guarded by the section's mutex.
#include "EmuCallLog.h"
#include "EmuFailures.h"
#include "EmuSection.h"
#include "EmuServiceDatabase.h"
#include "EmuTVServiceSignals.h"
#include "EmuValidate.h"

#include <TVServiceAPI.h>

#include <cstdint>
#include <mutex>
#include <set>

namespace veltemu {
namespace {

// What a TV whose profile says nothing about the TV service is like.
struct TvServiceState {
    // The defaults are: no source active, the TV source, service 0, a default-constructed tv mode,
    // picture size 0 and an empty channel database.
    int sourceState = SOURCE_STATE_NONE;
    int currentSource = SOURCE_TYPE_TV;
    TCServiceId currentService = 0;
    TSTvMode tvMode;
    int pictureSize = 0;
    std::vector<EmuServiceRecord> services;
};

bool IsServiceId(const Json::Value& value)
{
    // The check goes by JSON type, so 5 passes while -1 and 5.0 are rejected.
    return value.type() == Json::uintValue || (value.type() == Json::intValue && value.asLargestInt() >= 0);
}

// Holds the TV state, the call log, one set of live proxy addresses per proxy kind, and the
// destroy counters. All of these share m_mutex, which the proxies also take through Mutex().
class TvServiceSection : public EmuSection {
public:
    TvServiceSection() { Apply(EmuDefaultSection("tv_service"), EmuApply::Load); }

    const char* Name() const override { return "tv_service"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path,
                              {"source_state", "current_source", "current_service", "tv_mode", "picture_size",
                               "services"},
                              error)) {
            return false;
        }
        const auto member = [&](const char* name) { return EmuMemberPath(path, name); };
        // Each member is checked only when present, so a partial object is valid for an overlay.
        if (value.isMember("source_state") &&
            !EmuExpectInt(value["source_state"], member("source_state"), error, SOURCE_STATE_NONE,
                          SOURCE_STATE_ACTIVE)) {
            return false;
        }
        if (value.isMember("current_source") &&
            !EmuExpectInt(value["current_source"], member("current_source"), error, SOURCE_TYPE_TV,
                          SOURCE_TYPE_MAX)) {
            return false;
        }
        if (value.isMember("current_service") && !IsServiceId(value["current_service"])) {
            return EmuInvalid(member("current_service"), "expected a service id (an integer >= 0)", error);
        }
        if (value.isMember("tv_mode")) {
            const Json::Value& mode = value["tv_mode"];
            const std::string modePath = member("tv_mode");
            if (!EmuExpectMembers(mode, modePath, {"antenna_mode", "service_mode"}, error)) {
                return false;
            }
            for (const char* name : {"antenna_mode", "service_mode"}) {
                if (mode.isMember(name) && !EmuExpectInt(mode[name], EmuMemberPath(modePath, name), error)) {
                    return false;
                }
            }
        }
        if (value.isMember("picture_size") && !EmuExpectInt(value["picture_size"], member("picture_size"), error)) {
            return false;
        }
        // The channel database is checked last, by the shared service validator.
        return !value.isMember("services") || EmuValidateServices(value["services"], member("services"), error);
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mode == EmuApply::Load) {
            // Load first resets to the defaults, so absent members fall back to TvServiceState.
            // Other modes change only the members present.
            m_state = TvServiceState();
        }
        if (!value.isObject()) {
            return;
        }
        if (value.isMember("source_state")) {
            m_state.sourceState = value["source_state"].asInt();
        }
        if (value.isMember("current_source")) {
            m_state.currentSource = value["current_source"].asInt();
        }
        if (value.isMember("current_service")) {
            m_state.currentService = value["current_service"].asLargestUInt();
        }
        // A missing tv_mode reads as null on this const object, and isMember on null is false, so
        // both modes are kept.
        const Json::Value& tvMode = value["tv_mode"];
        if (tvMode.isMember("antenna_mode")) {
            m_state.tvMode.antennaMode = tvMode["antenna_mode"].asInt();
        }
        if (tvMode.isMember("service_mode")) {
            m_state.tvMode.serviceMode = tvMode["service_mode"].asInt();
        }
        if (value.isMember("picture_size")) {
            m_state.pictureSize = value["picture_size"].asInt();
        }
        if (value.isMember("services")) {
            // The database is replaced as a whole, not merged record by record.
            m_state.services = EmuServicesFromJson(value["services"]);
        }
    }

    // Clears only the recordings. The state, the live proxies and the signal callbacks are kept.
    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.Clear();
        m_destroyCalls = 0;
        m_badDestroys = 0;
    }

    std::vector<std::string> ObserveNames() const override { return {"tv_service", "tv_service_calls"}; }

    bool Observe(const std::string& name, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Any name other than "tv_service_calls" receives the state snapshot.
        if (name == "tv_service_calls") {
            *value = m_calls.ToJson();
            return true;
        }
        (*value)["source_state"] = m_state.sourceState;
        (*value)["current_source"] = m_state.currentSource;
        (*value)["current_service"] = EmuNumberJson(m_state.currentService);
        (*value)["channel"] = CurrentChannelLocked();
        (*value)["tv_mode"]["antenna_mode"] = m_state.tvMode.antennaMode;
        (*value)["tv_mode"]["service_mode"] = m_state.tvMode.serviceMode;
        (*value)["picture_size"] = m_state.pictureSize;
        // Counts of proxies made and not yet destroyed, by kind.
        Json::Value& proxies = (*value)["proxies"];
        proxies["source_control"] = static_cast<Json::Int64>(m_sourceControls.size());
        proxies["service_navigation"] = static_cast<Json::Int64>(m_serviceNavigations.size());
        proxies["video_control"] = static_cast<Json::Int64>(m_videoControls.size());
        (*value)["destroy_calls"] = m_destroyCalls;
        (*value)["bad_destroys"] = m_badDestroys;
        (*value)["signal_callbacks"] = EmuSignalCallbackCount();
        return true;
    }

    // The state and the recording, for the proxies' operations.
    std::mutex& Mutex() { return m_mutex; }
    // Callers must already hold Mutex(). The reference must not be used after unlocking.
    TvServiceState& StateLocked() { return m_state; }

    Json::Value& RecordLocked(const char* call, int result)
    {
        Json::Value record;
        record["call"] = call;
        record["result"] = result;
        return m_calls.Add(std::move(record));
    }

    // The first record that matches, in profile order, or nullptr.
    const EmuServiceRecord* FirstMatchLocked(const TCCriteriaHelper& criteria) const
    {
        // Database order decides which match wins when several records match.
        for (const EmuServiceRecord& record : m_state.services) {
            if (EmuServiceMatches(record, criteria)) {
                return &record;
            }
        }
        return nullptr;
    }

    // The current service's channel, or null when the database lacks it.
    Json::Value CurrentChannelLocked() const
    {
        for (const EmuServiceRecord& record : m_state.services) {
            // An invalid current id never matches any record, so the channel comes out null.
            if (m_state.currentService != TC_SERVICE_ID_INVALID && EmuServiceIdOf(record) == m_state.currentService) {
                return EmuChannelJson(record);
            }
        }
        return Json::Value();
    }

    bool HasServiceLocked(TCServiceId id) const
    {
        if (id == TC_SERVICE_ID_INVALID) {
            return false;
        }
        for (const EmuServiceRecord& record : m_state.services) {
            if (EmuServiceIdOf(record) == id) {
                return true;
            }
        }
        return false;
    }

    // Made proxies are tracked per kind; a destroy of anything else is counted, not freed.
    template <typename Proxy>
    Proxy* Adopt(Proxy* proxy)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The set stores the address as the interface type that Create passes, which is the same
        // value the Destroy functions receive later.
        Live(proxy).insert(proxy);
        return proxy;
    }

    template <typename Proxy>
    int Release(Proxy* proxy)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Nothing was erased, so the pointer was never made here or was already destroyed.
            // This also covers null. It is counted and answered with -1, and never deleted.
            if (Live(proxy).erase(proxy) == 0) {
                ++m_badDestroys;
                return -1;
            }
        }
        // The delete runs after the lock is released. The pointer is already out of the set, so a
        // repeated destroy of it is rejected.
        delete proxy;
        return 0;
    }

    void CountDestroy()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_destroyCalls;
    }

private:
    // Overload resolution on the static pointer type picks the set, so each Destroy function only
    // ever looks at its own kind.
    std::set<const void*>& Live(ISourceControl*) { return m_sourceControls; }
    std::set<const void*>& Live(IServiceNavigation*) { return m_serviceNavigations; }
    std::set<const void*>& Live(IVideoControl*) { return m_videoControls; }

    mutable std::mutex m_mutex;
    TvServiceState m_state;
    EmuCallLog m_calls;
    std::set<const void*> m_sourceControls;
    std::set<const void*> m_serviceNavigations;
    std::set<const void*> m_videoControls;
    // m_destroyCalls counts calls to TVServiceAPI::Destroy. m_badDestroys counts rejected proxy
    // destroys.
    int m_destroyCalls = 0;
    int m_badDestroys = 0;
};

TvServiceSection& Section()
{
    // Never destroyed, so the section stays usable from any thread at any time in the process.
    static auto* section = new TvServiceSection();  // never destroyed
    return *section;
}

// The fetched tags of the first service that matches (and its id); 1, or 0
// when none matches, or the injected code of operation.
int FindFirst(const char* operation, const TCCriteriaHelper& criteria, TCServiceData& data, TCServiceId* serviceId)
{
    int code = 0;
    // The failure check runs before the lock is taken. On a miss the result is 0 and data is left
    // untouched.
    if (EmuFailed(operation, &code)) {
        return code;
    }
    std::lock_guard<std::mutex> lock(Section().Mutex());
    const EmuServiceRecord* record = Section().FirstMatchLocked(criteria);
    if (record == nullptr) {
        return 0;
    }
    // Only the tags the criteria ask for are filled.
    data = EmuFetchedData(*record, criteria);
    if (serviceId != nullptr) {
        *serviceId = EmuServiceIdOf(*record);
    }
    return 1;
}

// Records a call that changes the TV (the section's mutex held): the result
// answered, and the injected code when it failed.
Json::Value& Record(const char* call, bool failed, int code, int result)
{
    // When the call failed, the record's result is the injected code and "failure" repeats it.
    // Otherwise the result is the value the call answered.
    Json::Value& record = Section().RecordLocked(call, failed ? code : result);
    if (failed) {
        record["failure"] = code;
    }
    return record;
}

class SourceControl : public ISourceControl {
public:
    int GetSourceState(ESourceState& state) override
    {
        int code = 0;
        if (EmuFailed("GetSourceState", &code)) {
            return code;
        }
        std::lock_guard<std::mutex> lock(Section().Mutex());
        state = static_cast<ESourceState>(Section().StateLocked().sourceState);
        // Getters answer 1 on success and leave the state unchanged.
        return 1;
    }

    int GetCurrentSource(ESource& source) override
    {
        int code = 0;
        if (EmuFailed("GetCurrentSource", &code)) {
            return code;
        }
        std::lock_guard<std::mutex> lock(Section().Mutex());
        source = static_cast<ESource>(Section().StateLocked().currentSource);
        return 1;
    }

    int SetSource(ESource source, const std::string& appId) override
    {
        return Switch(source, nullptr, appId);
    }

    int SetSource(ESource source, TCServiceId serviceId, const std::string& appId) override
    {
        return Switch(source, &serviceId, appId);
    }

    int DeactivateSource() override
    {
        int code = 0;
        const bool failed = EmuFailed("DeactivateSource", &code);
        // The state changes only when no failure is injected, but the call is recorded either way.
        std::lock_guard<std::mutex> lock(Section().Mutex());
        if (!failed) {
            Section().StateLocked().sourceState = SOURCE_STATE_NONE;
        }
        Record("DeactivateSource", failed, code, 1);
        return failed ? code : 1;
    }

private:
    static int Switch(ESource source, const TCServiceId* serviceId, const std::string& appId)
    {
        int code = 0;
        const bool failed = EmuFailed("SetSource", &code);
        // The source is range-checked against the enum bounds, but the service id is stored
        // without being checked against the database.
        const bool valid = source >= SOURCE_TYPE_TV && source <= SOURCE_TYPE_MAX;
        std::lock_guard<std::mutex> lock(Section().Mutex());
        if (!failed && valid) {
            TvServiceState& state = Section().StateLocked();
            state.currentSource = source;
            state.sourceState = SOURCE_STATE_ACTIVE;
            if (serviceId != nullptr) {
                state.currentService = *serviceId;
            }
        }
        // Every call is recorded, even one with an out-of-range source, which is recorded with
        // result -1. An injected failure wins in both the record and the return value.
        Json::Value& record = Record("SetSource", failed, code, valid ? 0 : -1);
        record["source"] = static_cast<int>(source);
        if (serviceId != nullptr) {
            record["service_id"] = EmuNumberJson(*serviceId);
        }
        record["app_id"] = appId;
        return failed ? code : valid ? 0 : -1;
    }

};

class ServiceNavigation : public IServiceNavigation {
public:
    int GetServiceList(const TCCriteriaHelper& criteria, std::vector<TCServiceData>& list, TCService& first,
                       int, int) override
    {
        int code = 0;
        if (EmuFailed("GetServiceList", &code)) {
            return code;
        }
        std::lock_guard<std::mutex> lock(Section().Mutex());
        // On no match the list comes back empty and first stays invalid, yet the call still
        // answers 1.
        list.clear();
        first.nServiceId = TC_SERVICE_ID_INVALID;
        for (const EmuServiceRecord& record : Section().StateLocked().services) {
            if (!EmuServiceMatches(record, criteria)) {
                continue;
            }
            if (list.empty()) {
                // first takes the id of the first record that matches, in database order.
                first.nServiceId = EmuServiceIdOf(record);
            }
            list.push_back(EmuFetchedData(record, criteria));
        }
        return 1;
    }

    int GetOptimumService(const TCCriteriaHelper& criteria, TCServiceData& data, TCService& service) override
    {
        // service.nServiceId is written only when a record matches.
        return FindFirst("GetOptimumService", criteria, data, &service.nServiceId);
    }

    int SetService(const TCService& service, int, int, const std::string& appId) override
    {
        return Tune(service.nServiceId, appId);
    }

    int SetService(TCServiceId serviceId, int, int, const std::string& appId) override
    {
        return Tune(serviceId, appId);
    }

    int GetTvMode(TSTvMode& mode) override
    {
        int code = 0;
        if (EmuFailed("GetTvMode", &code)) {
            return code;
        }
        std::lock_guard<std::mutex> lock(Section().Mutex());
        mode = Section().StateLocked().tvMode;
        return 1;
    }

    int SetTvMode(const TSTvMode& mode, const std::string& appId) override
    {
        int code = 0;
        const bool failed = EmuFailed("SetTvMode", &code);
        std::lock_guard<std::mutex> lock(Section().Mutex());
        if (!failed) {
            // The mode is stored exactly as given, with no range check.
            Section().StateLocked().tvMode = mode;
        }
        Json::Value& record = Record("SetTvMode", failed, code, 1);
        record["antenna_mode"] = mode.antennaMode;
        record["service_mode"] = mode.serviceMode;
        record["app_id"] = appId;
        return failed ? code : 1;
    }

private:
    static int Tune(TCServiceId serviceId, const std::string& appId)
    {
        int code = 0;
        const bool failed = EmuFailed("SetService", &code);
        std::lock_guard<std::mutex> lock(Section().Mutex());
        // An id that is not in the database, or the invalid id, gives result 0. The current
        // service is left as it was, and the call is still recorded.
        const bool known = Section().HasServiceLocked(serviceId);
        if (!failed && known) {
            Section().StateLocked().currentService = serviceId;
        }
        Json::Value& record = Record("SetService", failed, code, known ? 1 : 0);
        record["service_id"] = EmuNumberJson(serviceId);
        record["app_id"] = appId;
        return failed ? code : known ? 1 : 0;
    }
};

class Service : public IService {
public:
    // The timeout-like trailing argument is ignored.
    int FindService(const TCCriteriaHelper& criteria, TCServiceData& data, int) override
    {
        return FindFirst("FindService", criteria, data, nullptr);
    }
};

class VideoControl : public IVideoControl {
public:
    int GetPictureSize(int& size) override
    {
        int code = 0;
        if (EmuFailed("GetPictureSize", &code)) {
            return code;
        }
        std::lock_guard<std::mutex> lock(Section().Mutex());
        size = Section().StateLocked().pictureSize;
        return 1;
    }
};

// A new proxy for a window profile; out is null unless 0 is answered.
template <typename Interface, typename Proxy>
int Create(const char* operation, int profile, Interface*& out)
{
    // out is cleared first, so every non-zero answer leaves it null.
    out = nullptr;
    int code = 0;
    if (EmuFailed(operation, &code)) {
        return code;
    }
    // A profile other than main or sub gets -1, and no proxy is made.
    if (profile != PROFILE_MAIN && profile != PROFILE_SUB) {
        return -1;
    }
    // The proxy is adopted as Interface rather than Proxy, so the recorded address matches the one
    // the Destroy functions get back.
    out = Section().Adopt<Interface>(new Proxy());
    return 0;
}

}  // namespace

EmuSection& EmuTvServiceSection() { return Section(); }

}  // namespace veltemu

using veltemu::Section;

int TVServiceAPI::CreateSourceControl(int profile, int, ISourceControl*& out)
{
    return veltemu::Create<ISourceControl, veltemu::SourceControl>("CreateSourceControl", profile, out);
}

int TVServiceAPI::CreateServiceNavigation(int profile, int, IServiceNavigation*& out)
{
    return veltemu::Create<IServiceNavigation, veltemu::ServiceNavigation>("CreateServiceNavigation", profile,
                                                                            out);
}

int TVServiceAPI::CreateVideoControl(int profile, int, IVideoControl*& out)
{
    return veltemu::Create<IVideoControl, veltemu::VideoControl>("CreateVideoControl", profile, out);
}

int TVServiceAPI::CreateService(IService*& out)
{
    // All callers share one Service, which is never put in a live set. No destroy function accepts
    // it.
    static auto* service = new veltemu::Service();  // one per process, never freed
    out = nullptr;
    int code = 0;
    if (veltemu::EmuFailed("CreateService", &code)) {
        return code;
    }
    out = service;
    return 0;
}

// Each function answers -1 and counts a bad destroy for a pointer that its matching Create did not
// make or that was already destroyed.
int TVServiceAPI::DestroySourceControl(ISourceControl* proxy) { return Section().Release(proxy); }
int TVServiceAPI::DestroyServiceNavigation(IServiceNavigation* proxy) { return Section().Release(proxy); }
int TVServiceAPI::DestroyVideoControl(IVideoControl* proxy) { return Section().Release(proxy); }

int TVServiceAPI::Destroy()
{
    // Only counts the call. The live proxies remain usable and are still tracked.
    Section().CountDestroy();
    return 0;
}

bool TCNavigationModeHelper::GetOptimumCriteria(unsigned short major, unsigned short minor,
                                                TCCriteriaHelper& criteria, int)
{
    int code = 0;
    // On an injected failure, or when major and minor are both 0, the answer is false and criteria
    // are not touched.
    if (veltemu::EmuFailed("GetOptimumCriteria", &code) || (major == 0 && minor == 0)) {
        return false;
    }
    criteria.Where(SERVICE_DATA_MAJOR_NUMBER, static_cast<int>(major));
    // A zero minor means major only. For example, 7 and 0 gives one condition, while 7 and 1 also
    // requires minor number 1.
    if (minor != 0) {
        criteria.Where(SERVICE_DATA_MINOR_NUMBER, static_cast<int>(minor));
    }
    return true;
}
