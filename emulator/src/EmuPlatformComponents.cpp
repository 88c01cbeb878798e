// Which callers are the platform's own components, and its section
// "platform_components": an array of caller ids. Applications cannot change
// it: only a profile (load or merge) sets it. Any thread; guarded by the
// section's mutex.
#include "EmuFailures.h"
#include "EmuSection.h"
#include "EmuValidate.h"

#include <platform_components.h>

#include <mutex>
#include <set>
#include <string>

namespace veltemu {
namespace {

class PlatformComponentsSection : public EmuSection {
public:
    PlatformComponentsSection() { Apply(EmuDefaultSection("platform_components"), EmuApply::Load); }

    const char* Name() const override { return "platform_components"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (value.type() != Json::arrayValue) {
            return EmuInvalid(path, "expected an array of caller ids", error);
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            if (!EmuExpectString(value[i], EmuIndexPath(path, i), error)) {
                return false;
            }
        }
        return true;
    }

    // A loaded or merged list replaces the one before.
    void Apply(const Json::Value& value, EmuApply) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callers.clear();
        for (const Json::Value& caller : value) {
            m_callers.insert(caller.asString());
        }
    }

    std::vector<std::string> ObserveNames() const override { return {"platform_components"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *value = Json::Value(Json::arrayValue);
        for (const std::string& caller : m_callers) {
            value->append(caller);
        }
        return true;
    }

    bool IsComponent(const char* caller) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_callers.count(caller) != 0;
    }

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_callers;
};

PlatformComponentsSection& Section()
{
    static auto* section = new PlatformComponentsSection();  // never destroyed
    return *section;
}

}  // namespace

EmuSection& EmuPlatformComponentsSection() { return Section(); }

}  // namespace veltemu

extern "C" int platform_components_is_component(const char* caller_id, int* is_component)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    if (caller_id == nullptr || is_component == nullptr) {
        return PLATFORM_COMPONENTS_ERROR_FAILED;
    }
    *is_component = veltemu::Section().IsComponent(caller_id) ? 1 : 0;
    return PLATFORM_COMPONENTS_ERROR_NONE;
}
