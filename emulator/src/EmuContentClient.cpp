// The content-server client (BCAPI) and its "content_server_client" section:
// one object per interface, each with "available" and its answers. An answer
// that is a string is handed over as that text; any other JSON value as its
// compact text; null makes the operation answer false. Members of an object
// are replaced whole by a load or merge (answers are not merged). Every
// operation call is recorded with its request text. Any thread; the answers
// and the recording are guarded by the section's mutex.
#include "EmuFailures.h"
#include "EmuJsonText.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <BCAPI.h>

#include <deque>
#include <map>
#include <mutex>

namespace veltemu {
namespace {

// Only the most recent operation calls are kept; older ones are dropped from the front.
const std::size_t kRecordedCalls = 1000;

// Any accepts any JSON, Text a string or null, Bool a boolean, and ServiceIds an object mapping
// program ids to integers of at least 0.
enum class AnswerKind { Any, Text, Bool, ServiceIds };

struct AnswerMember {
    const char* name;
    AnswerKind kind;
};

struct ObjectShape {
    const char* name;
    std::vector<AnswerMember> answers;
};

// The interfaces the section accepts and the answer members each one may carry; every object may
// also hold "available".
const ObjectShape kObjects[] = {
    {"remote_content", {{"version", AnswerKind::Text}}},
    {"remote_content_mso",
     {{"configuration", AnswerKind::Any}, {"full_channel_list", AnswerKind::Any},
      {"tunable_channel_list", AnswerKind::Any}}},
    {"virtual_channels", {{"provider_service", AnswerKind::Any}, {"deep_link", AnswerKind::Bool}}},
    {"match_finder", {{"program_ids", AnswerKind::ServiceIds}, {"program_source", AnswerKind::Any}}},
};

bool IsServiceId(const Json::Value& value)
{
    // A parsed non-negative integer may come typed as signed or unsigned, so both are accepted,
    // while -1 is not.
    return value.type() == Json::uintValue || (value.type() == Json::intValue && value.asLargestInt() >= 0);
}

bool ValidateAnswer(const Json::Value& value, AnswerKind kind, const std::string& path, std::string* error)
{
    switch (kind) {
    case AnswerKind::Any:
        return true;
    case AnswerKind::Text:
        return value.isNull() || EmuIsString(value) || EmuInvalid(path, "expected a string or null", error);
    case AnswerKind::Bool:
        return EmuExpectBool(value, path, error);
    case AnswerKind::ServiceIds:
        if (!EmuExpectObject(value, path, error)) {
            return false;
        }
        for (const std::string& id : value.getMemberNames()) {
            if (!IsServiceId(value[id])) {
                return EmuInvalid(EmuMemberPath(path, id), "expected a service id (an integer >= 0)", error);
            }
        }
        return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

// Overlay predicate that never deletes: a null in an overlay is stored, which is how a profile
// makes an operation answer false.
bool Never(const Json::Value&) { return false; }

class ContentClientSection : public EmuSection {
public:
    ContentClientSection() { Apply(EmuDefaultSection("content_server_client"), EmuApply::Load); }

    const char* Name() const override { return "content_server_client"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectObject(value, path, error)) {
            return false;
        }
        for (const std::string& name : value.getMemberNames()) {
            const ObjectShape* shape = Shape(name);
            const std::string objectPath = EmuMemberPath(path, name);
            if (shape == nullptr) {
                return EmuInvalid(objectPath, "unknown member", error);
            }
            const Json::Value& object = value[name];
            if (!EmuExpectObject(object, objectPath, error)) {
                return false;
            }
            for (const std::string& member : object.getMemberNames()) {
                const std::string memberPath = EmuMemberPath(objectPath, member);
                // "available" is allowed on every object and must be a boolean.
                if (member == "available") {
                    if (!EmuExpectBool(object[member], memberPath, error)) {
                        return false;
                    }
                    continue;
                }
                const AnswerMember* answer = Answer(*shape, member);
                if (answer == nullptr) {
                    return EmuInvalid(memberPath, "unknown member", error);
                }
                if (!ValidateAnswer(object[member], answer->kind, memberPath, error)) {
                    return false;
                }
            }
        }
        return true;
    }

    Json::Value Overlay(const Json::Value& base, const Json::Value& over) const override
    {
        Json::Value result = base.isObject() ? base : Json::Value(Json::objectValue);
        // Objects the overlay does not name are kept as they are in the base.
        for (const std::string& name : over.getMemberNames()) {
            result[name] = EmuOverlayFlat(result[name], over[name], Never);
        }
        return result;
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A load discards the live state; a merge overlays onto it.
        m_state = mode == EmuApply::Load ? Json::Value(Json::objectValue) : m_state;
        if (value.isObject()) {
            m_state = Overlay(m_state, value);
        }
        // Every cached answer text is dropped, so the next call renders from the new state.
        m_texts.clear();
    }

    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    std::vector<std::string> ObserveNames() const override { return {"content_server_client_calls"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *value = Json::Value(Json::arrayValue);
        for (const Json::Value& call : m_calls) {
            value->append(call);
        }
        return true;
    }

    // An object the profile gives is available unless it says otherwise.
    bool Available(const char* object) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A missing object reads as null, not an object, so it counts as unavailable and its
        // getter returns nullptr.
        const Json::Value& shape = StateLocked(object);
        return shape.isObject() && shape.get("available", true).asBool();
    }

    // A text answer: "object.member" handed over as text; false when it is null.
    bool TextAnswer(const char* operation, const char* object, const char* member,
                    const std::string* request, std::string* result)
    {
        int code = 0;
        // EmuFailed is asked before the lock is taken. An injected failure still records the call
        // with its code, answers false and leaves *result untouched.
        const bool failed = EmuFailed(operation, &code);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A missing object or member reads as null and so answers false the same way.
        const Json::Value& answer = StateLocked(object)[member];
        const bool ok = !failed && !answer.isNull();
        if (ok && EmuIsString(answer)) {
            *result = answer.asString();
        } else if (ok) {
            // Rendered once per profile change: channel lists run to megabytes.
            auto rendered = m_texts.emplace(std::string(object) + "." + member, std::string());
            if (rendered.second) {
                rendered.first->second = EmuCompactJson(answer);
            }
            *result = rendered.first->second;
        }
        RecordLocked(operation, request, ok, failed, code);
        return ok;
    }

    bool SetDeepLink(const std::string& request)
    {
        int code = 0;
        const bool failed = EmuFailed("IBCVirtualChannels::SetDeepLink", &code);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A missing deep_link reads as null, whose asBool is false, so SetDeepLink fails unless
        // the profile sets it true.
        const bool ok = !failed && StateLocked("virtual_channels")["deep_link"].asBool();
        RecordLocked("IBCVirtualChannels::SetDeepLink", &request, ok, failed, code);
        return ok;
    }

    bool ProgramIdToServiceId(int reserved, const std::string& programId, uint64_t* serviceId)
    {
        int code = 0;
        const bool failed = EmuFailed("IBCMatchFinder::ProgramIdToServiceId", &code);
        std::lock_guard<std::mutex> lock(m_mutex);
        const Json::Value& ids = StateLocked("match_finder")["program_ids"];
        const Json::Value* id = ids.isObject() ? ids.find(programId.data(), programId.data() + programId.size())
                                               : nullptr;
        // A program id that is not a member answers false and leaves *serviceId untouched.
        const bool ok = !failed && id != nullptr;
        if (ok) {
            *serviceId = id->asLargestUInt();
        }
        Json::Value& call = RecordLocked("IBCMatchFinder::ProgramIdToServiceId", &programId, ok, failed, code);
        // "reserved" is added to the record after it is already in the list, through the reference
        // RecordLocked returns.
        call["reserved"] = reserved;
        return ok;
    }

private:
    // Read-only, so that looking up a missing member never creates it.
    const Json::Value& StateLocked(const char* object) const { return m_state[object]; }

    // Linear lookup in kObjects; nullptr for an unknown interface name.
    static const ObjectShape* Shape(const std::string& name)
    {
        for (const ObjectShape& shape : kObjects) {
            if (name == shape.name) {
                return &shape;
            }
        }
        return nullptr;
    }

    // Linear lookup among the interface's answer members; "available" is not among them and is
    // checked separately.
    static const AnswerMember* Answer(const ObjectShape& shape, const std::string& name)
    {
        for (const AnswerMember& answer : shape.answers) {
            if (name == answer.name) {
                return &answer;
            }
        }
        return nullptr;
    }

    Json::Value& RecordLocked(const char* operation, const std::string* request, bool result, bool failed,
                              int code)
    {
        Json::Value call;
        call["operation"] = operation;
        if (request != nullptr) {
            call["request"] = *request;
        }
        call["result"] = result;
        if (failed) {
            // "failure" appears only on calls an injected failure answered.
            call["failure"] = code;
        }
        m_calls.push_back(std::move(call));
        // Trimmed after every append, so at most kRecordedCalls records are kept.
        while (m_calls.size() > kRecordedCalls) {
            m_calls.pop_front();
        }
        // Reference to the new record, so the caller, still holding the mutex, can add fields to
        // it.
        return m_calls.back();
    }

    mutable std::mutex m_mutex;
    Json::Value m_state = Json::Value(Json::objectValue);
    std::map<std::string, std::string> m_texts;  // "object.member" -> its answer text
    std::deque<Json::Value> m_calls;
};

ContentClientSection& Section()
{
    static auto* section = new ContentClientSection();  // never destroyed
    return *section;
}

// Each interface class forwards to the section, passing the operation name used for failure
// injection and recording, and the object and member holding its answer.
class RemoteContent : public IBCRemoteContent {
public:
    bool GetVersion(std::string& strVersion) override
    {
        return Section().TextAnswer("IBCRemoteContent::GetVersion", "remote_content", "version", nullptr,
                                    &strVersion);
    }
};

class RemoteContentMso : public IBCRemoteContentMSO {
public:
    bool GetConfiguration(const std::string& strRequest, std::string& strResult) override
    {
        return Section().TextAnswer("IBCRemoteContentMSO::GetConfiguration", "remote_content_mso",
                                    "configuration", &strRequest, &strResult);
    }
    bool GetFullChannelList(const std::string& strRequest, std::string& strResult) override
    {
        return Section().TextAnswer("IBCRemoteContentMSO::GetFullChannelList", "remote_content_mso",
                                    "full_channel_list", &strRequest, &strResult);
    }
    bool GetTunableChannelList(const std::string& strRequest, std::string& strResult) override
    {
        return Section().TextAnswer("IBCRemoteContentMSO::GetTunableChannelList", "remote_content_mso",
                                    "tunable_channel_list", &strRequest, &strResult);
    }
};

class VirtualChannels : public IBCVirtualChannels {
public:
    bool GetServiceIdOfProviderService(const std::string& strRequest, std::string& strResult) override
    {
        return Section().TextAnswer("IBCVirtualChannels::GetServiceIdOfProviderService", "virtual_channels",
                                    "provider_service", &strRequest, &strResult);
    }
    // Handled apart from TextAnswer because its answer is a boolean from the profile, not a text.
    bool SetDeepLink(const std::string& strRequest) override { return Section().SetDeepLink(strRequest); }
};

class MatchFinder : public IBCMatchFinder {
public:
    bool ProgramIdToServiceId(int nReserved, const std::string& strProgramId, uint64_t& nServiceId) override
    {
        // The section writes the service id through the pointer only on success.
        return Section().ProgramIdToServiceId(nReserved, strProgramId, &nServiceId);
    }
    bool GetTVServiceIdByProgramSourceId(const std::string& strRequest, std::string& strResult) override
    {
        return Section().TextAnswer("IBCMatchFinder::GetTVServiceIdByProgramSourceId", "match_finder",
                                    "program_source", &strRequest, &strResult);
    }
};

// The process-wide object, or nullptr while the profile makes it unavailable
// or the getter is told to fail. Objects are never destroyed.
template <typename Object>
Object* Get(const char* getter, const char* object)
{
    // Created on the first call whatever the profile says, so every successful call hands out the
    // same pointer.
    static auto* instance = new Object();
    int code = 0;
    // Availability is checked on every call, so after a merge sets "available" to false later
    // calls return nullptr. A pointer obtained earlier still forwards to the section.
    if (EmuFailed(getter, &code) || !Section().Available(object)) {
        return nullptr;
    }
    return instance;
}

}  // namespace

EmuSection& EmuContentClientSection() { return Section(); }

}  // namespace veltemu

// Each getter names itself for failure injection and names the profile object that sets its
// availability.
IBCRemoteContent* BCAPI::GetRemoteContentAPI()
{
    return veltemu::Get<veltemu::RemoteContent>("BCAPI::GetRemoteContentAPI", "remote_content");
}

IBCRemoteContentMSO* BCAPI::GetRemoteContentMSOAPI()
{
    return veltemu::Get<veltemu::RemoteContentMso>("BCAPI::GetRemoteContentMSOAPI", "remote_content_mso");
}

IBCVirtualChannels* BCAPI::GetVirtualChannelsAPI()
{
    return veltemu::Get<veltemu::VirtualChannels>("BCAPI::GetVirtualChannelsAPI", "virtual_channels");
}

IBCMatchFinder* BCAPI::GetMatchFinder()
{
    return veltemu::Get<veltemu::MatchFinder>("BCAPI::GetMatchFinder", "match_finder");
}
