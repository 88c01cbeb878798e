// The conformance adapter of the virtual TV: the suite's state is a profile,
// rooted in a temporary folder of its own.
#include <VirtualTV.h>
#include <stdlib.h>

#include <filesystem>

#include "PlatformAdapter.h"

namespace veltconformance {
namespace {

// Builds a JSON profile from the suite's state, loads it into the emulator and roots its paths in
// a fresh temporary folder; TearDown shuts the emulator down and removes that folder.
class VirtualTvAdapter : public PlatformAdapter {
public:
    bool SetUp(const ConformanceState& state, std::string* error) override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer that
        // std::string::data() gives.
        std::string folder = (std::filesystem::temp_directory_path() / "velt-conformance-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            *error = "cannot make a temporary folder";
            return false;
        }
        m_folder = folder;
        // The log goes inside the temporary folder, so TearDown removes it along with the rest.
        if (!veltemu::SetLogFile(m_folder + "/tv.log", error)) {
            return false;
        }
        Json::Value profile;
        profile["paths"]["root"] = m_folder;
        Json::Value& settings = profile["settings"];
        settings[state.strIntKey] = state.nIntValue;
        settings[state.strBoolKey] = state.bBoolValue;
        settings[state.strDoubleKey] = state.dDoubleValue;
        settings[state.strStringKey] = state.strStringValue;
        Json::Value& app = profile["web_apps"]["installed"][state.strWebAppId];
        app["app_title"] = "Velt conformance";
        app["app_runtitle"] = state.strWebAppRunTitle;
        // Set to 1 so that the update test can watch it drop to 0.
        app["is_need_update"] = 1;
        profile["web_apps"]["delay_ms"] = 10;
        profile["signin"]["login_state"] = 1;
        profile["signin"]["delay_ms"] = 10;
        profile["platform_components"].append(state.strComponentId);
        return veltemu::LoadProfile(profile, error);
    }

    void TearDown() override
    {
        veltemu::Shutdown();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(m_folder, ignored);
    }

    bool FinishChannelSearch() override
    {
        // The emulator can always end a search, so this adapter always answers true and the signal
        // test is never skipped on it.
        veltemu::FinishChannelSearch();
        return true;
    }

private:
    std::string m_folder;
};

}  // namespace

// A function-local static: one adapter, built on first use and shared by every test.
PlatformAdapter& Adapter()
{
    static VirtualTvAdapter adapter;
    return adapter;
}

}  // namespace veltconformance
