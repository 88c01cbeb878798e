// screensaver_reset: counts the resets. No profile member; observed as
// "screensaver": {"resets": n}.
#include "EmuFailures.h"
#include "EmuSection.h"

#include <screensaver.h>

#include <mutex>

namespace veltemu {
namespace {

// A nameless section: it has no profile member, so Validate and Apply do nothing, and its only
// state is the count of screensaver resets.
class ScreensaverSection : public EmuSection {
public:
    const char* Name() const override { return nullptr; }
    bool Validate(const Json::Value&, EmuApply, const std::string&, std::string*) const override
    {
        return true;
    }
    void Apply(const Json::Value&, EmuApply) override {}

    // Called on every profile Reset and LoadProfile, so the count restarts at zero.
    void ClearRecords() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_resets = 0;
    }

    std::vector<std::string> ObserveNames() const override { return {"screensaver"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (*value)["resets"] = m_resets;
        return true;
    }

    // Counts one screensaver_reset call; unrelated to the profile Reset, which zeroes the count
    // through ClearRecords.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_resets;
    }

private:
    mutable std::mutex m_mutex;
    int m_resets = 0;
};

ScreensaverSection& Section()
{
    static auto* section = new ScreensaverSection();
    return *section;
}

}  // namespace

EmuSection& EmuScreensaverSection() { return Section(); }

}  // namespace veltemu

// An injected failure returns its code without counting the call.
extern "C" int screensaver_reset(void)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    veltemu::Section().Reset();
    return SCREENSAVER_ERROR_NONE;
}
