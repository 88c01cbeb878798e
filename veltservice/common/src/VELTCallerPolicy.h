// What a caller may do, decided once for the whole library. The caller id is
// what the platform authenticated; whether it is one of the platform's own
// components is the platform's answer. Any thread; no state of its own.
#ifndef VELT_COMMON_CALLER_POLICY_H
#define VELT_COMMON_CALLER_POLICY_H

#include <string>

// True when the platform names the caller one of its components. A failing
// platform answer counts as an application.
bool VELTIsPlatformComponent(const std::string& strCaller);

// True for keys the library relies on for security: the content-server
// addresses, the library's own settings, the token state and the operator
// configuration. Also true for a key that is not in plain form (an empty,
// "." or ".." part), since a store that keeps keys as files could take it
// for one of those.
bool VELTIsProtectedSetting(const std::string& strKey);

// Whether the caller may write the settings-store key: anyone may write an
// ordinary key, only platform components a protected one. A refusal is logged
// with caller and key.
bool VELTMayWriteSetting(const std::string& strCaller, const std::string& strKey);

#endif
