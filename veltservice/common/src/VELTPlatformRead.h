// Reading a string the platform hands over: the settings store, system
// information (numbered and custom keys) and system settings. The platform's
// heap copy is taken into a std::string and freed at once. The callers keep
// their own log lines and defaults. Any thread; no state.
#ifndef VELT_COMMON_PLATFORM_READ_H
#define VELT_COMMON_PLATFORM_READ_H

#include <system_info.h>
#include <system_settings.h>

#include <string>

// One platform string read. bPresent: the call succeeded and handed over a
// string (strValue, possibly empty); otherwise strValue is empty.
struct VELTPlatformText {
    int nRet = 0;          // the call's result (the settings store: 0, or -1 for no string)
    bool bPresent = false;
    std::string strValue;

    // strValue when present, else strDefault.
    std::string Or(const char* strDefault) const { return bPresent ? strValue : std::string(strDefault); }
};

VELTPlatformText VELTReadVconfString(const char* strKey);
VELTPlatformText VELTReadInfoString(system_info_key_e eKey);
VELTPlatformText VELTReadInfoCustomString(const char* strKey);
VELTPlatformText VELTReadSettingsString(system_settings_key_e eKey);

#endif
