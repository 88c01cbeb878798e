// The one mechanism by which the profile reaches the virtual TV's state: each
// platform area is a section named after its profile member. A new area adds
// a class derived from EmuSection and one line in EmuSections.cpp.
// Sections are created on first use, loaded from the built-in default profile,
// and never destroyed (platform calls may come from static destructors).
#ifndef VELT_EMULATOR_EMU_SECTION_H
#define VELT_EMULATOR_EMU_SECTION_H

#include <json/json.h>

#include <string>
#include <vector>

namespace veltemu {

enum class EmuApply {
    Load,   // the value is the whole section of a loaded profile (null when absent); no notifications
    Merge   // the value is a partial section laid over the live state; changes notify as platform changes do
};

class EmuSection {
public:
    virtual ~EmuSection() = default;

    // The profile member this section owns ("settings"), or nullptr for an area
    // that only records (it then sees Apply and Validate never).
    virtual const char* Name() const = 0;

    // Checks a section value as found in a profile (mode Load) or a merge (mode
    // Merge). path is the member's path ("settings"); on failure *error reads
    // "path.member: what is wrong". Must not touch the live state.
    virtual bool Validate(const Json::Value& value, EmuApply mode, const std::string& path,
                          std::string* error) const = 0;

    // Lays a profile's section over the default profile's section (both valid).
    // Objects merge member by member, everything else is replaced; sections
    // where null deletes a member say so by overriding.
    virtual Json::Value Overlay(const Json::Value& base, const Json::Value& over) const;

    // Makes a validated value the live state (Load) or lays it over the live state (Merge).
    virtual void Apply(const Json::Value& value, EmuApply mode) = 0;

    // Forgets what the library asked of this area (Reset, LoadProfile).
    virtual void ClearRecords() {}

    // Observation names this section answers, and the answers.
    virtual std::vector<std::string> ObserveNames() const { return {}; }
    virtual bool Observe(const std::string& name, Json::Value* value) const { return false; }
};

// The named member of the built-in default profile (null when absent); what a
// section holds before any profile is loaded.
const Json::Value& EmuDefaultSection(const char* name);

// Every section, in the order in which they are applied. Created on first use.
const std::vector<EmuSection*>& EmuSections();

// Section accessors, one per area file; each creates its section on first use.
EmuSection& EmuPathsSection();
EmuSection& EmuLogSection();
EmuSection& EmuFailuresSection();
EmuSection& EmuSettingsSection();
EmuSection& EmuSystemInfoSection();
EmuSection& EmuSystemSettingsSection();
EmuSection& EmuLauncherSection();
EmuSection& EmuScreensaverSection();
EmuSection& EmuSigninSection();
EmuSection& EmuWebAppsSection();
EmuSection& EmuStorageSection();
EmuSection& EmuCatalogueSection();
EmuSection& EmuComssSection();
EmuSection& EmuFilesSection();
EmuSection& EmuContentClientSection();
EmuSection& EmuContentServerSection();
EmuSection& EmuOperatorBoxSection();
EmuSection& EmuTvServiceSection();
EmuSection& EmuTvServiceSignalsSection();
EmuSection& EmuMbrSection();
EmuSection& EmuDevicePowerSection();
EmuSection& EmuPlatformComponentsSection();

}  // namespace veltemu

#endif
