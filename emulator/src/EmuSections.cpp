// The section registry: the order here is the order of validation and apply.
#include "EmuSection.h"

#include "EmuValidate.h"

namespace veltemu {

Json::Value EmuSection::Overlay(const Json::Value& base, const Json::Value& over) const
{
    return EmuOverlay(base, over);
}

const std::vector<EmuSection*>& EmuSections()
{
    // Never destroyed: platform calls may arrive from static destructors.
    static const auto* sections = new std::vector<EmuSection*>{
        &EmuPathsSection(),
        &EmuLogSection(),
        &EmuFailuresSection(),
        &EmuSettingsSection(),
        &EmuSystemInfoSection(),
        &EmuSystemSettingsSection(),
        &EmuLauncherSection(),
        &EmuScreensaverSection(),
        &EmuSigninSection(),
        &EmuWebAppsSection(),
        &EmuStorageSection(),
        &EmuCatalogueSection(),
        &EmuComssSection(),
        &EmuFilesSection(),
        &EmuContentClientSection(),
        &EmuContentServerSection(),
        &EmuOperatorBoxSection(),
        &EmuTvServiceSection(),
        &EmuTvServiceSignalsSection(),
        &EmuMbrSection(),
        &EmuDevicePowerSection(),
        &EmuPlatformComponentsSection(),
    };
    return *sections;
}

}  // namespace veltemu
