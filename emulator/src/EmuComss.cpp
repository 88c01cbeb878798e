// The content-service policy library (comss) and its "comss" section:
// {"tags": {service: target-group tag}}. In a merge, and when laid over the
// default, a null tag deletes the service's entry. Any thread; guarded by the
// section's mutex.
#include "EmuFailures.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <comss.h>

#include <cstring>
#include <mutex>

namespace veltemu {
namespace {

// Overlay predicate: a null in the overlay deletes the service's entry instead of storing null.
bool IsNull(const Json::Value& value) { return value.isNull(); }

class ComssSection : public EmuSection {
public:
    // The built-in default is applied as a load would apply it, so the tags start as the
    // default's.
    ComssSection() { Apply(EmuDefaultSection("comss"), EmuApply::Load); }

    const char* Name() const override { return "comss"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path, {"tags"}, error)) {
            return false;
        }
        if (!value.isMember("tags")) {
            return true;
        }
        const Json::Value& tags = value["tags"];
        const std::string tagsPath = EmuMemberPath(path, "tags");
        if (!EmuExpectObject(tags, tagsPath, error)) {
            return false;
        }
        for (const std::string& service : tags.getMemberNames()) {
            const Json::Value& tag = tags[service];
            // Null passes validation because applying it deletes the service's tag.
            if (!tag.isNull() && !EmuExpectString(tag, EmuMemberPath(tagsPath, service), error)) {
                return false;
            }
        }
        return true;
    }

    Json::Value Overlay(const Json::Value& base, const Json::Value& over) const override
    {
        Json::Value result = base.isObject() ? base : Json::Value(Json::objectValue);
        if (over.isMember("tags")) {
            // Only "tags" is overlaid, member by member, so a partial profile changes just the
            // services it names.
            result["tags"] = EmuOverlayFlat(result["tags"], over["tags"], IsNull);
        }
        return result;
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A load starts from an empty map, so only the profile's tags remain, while a merge starts
        // from the live tags. For example, live {a:"x"} merged with {"tags":{"a":null,"b":"y"}}
        // gives {b:"y"}.
        const Json::Value base = mode == EmuApply::Load ? Json::Value(Json::objectValue) : m_tags;
        m_tags = EmuOverlayFlat(base, value.isObject() ? value.get("tags", Json::Value()) : Json::Value(),
                                IsNull);
    }

    int Tag(const char* service, char** tag) const
    {
        if (service == nullptr || tag == nullptr) {
            // A NULL argument answers NOT_FOUND, the same as an unknown service.
            return COMSS_ERROR_NOT_FOUND;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // find with an explicit range never inserts, unlike operator[], so a lookup leaves the
        // tags unchanged.
        const Json::Value* found = m_tags.find(service, service + std::strlen(service));
        if (found == nullptr) {
            return COMSS_ERROR_NOT_FOUND;
        }
        *tag = strdup(found->asCString());
        return COMSS_ERROR_NONE;
    }

private:
    mutable std::mutex m_mutex;
    Json::Value m_tags = Json::Value(Json::objectValue);
};

ComssSection& Section()
{
    static auto* section = new ComssSection();  // never destroyed
    return *section;
}

}  // namespace

EmuSection& EmuComssSection() { return Section(); }

}  // namespace veltemu

extern "C" int comss_get_target_group_tag_by_service(const char* service, char** tag)
{
    int code = 0;
    // An injected failure returns its code before any lookup.
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return veltemu::Section().Tag(service, tag);
}
