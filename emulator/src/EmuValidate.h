// Helpers for section validation and profile overlay. Errors read
// "path: what is wrong", path being the member's place in the profile
// ("launcher.running[1].pid"). JSON types are told by Value::type(), never by
// jsoncpp's loose predicates (isDouble() holds for integers, isInt() for 1.0).
// Pure functions; any thread.
#ifndef VELT_EMULATOR_EMU_VALIDATE_H
#define VELT_EMULATOR_EMU_VALIDATE_H

#include <json/json.h>

#include <climits>
#include <initializer_list>
#include <string>

namespace veltemu {

std::string EmuMemberPath(const std::string& path, const std::string& member);
std::string EmuIndexPath(const std::string& path, Json::ArrayIndex index);

// Sets *error to "path: what" (when error is given) and returns false.
bool EmuInvalid(const std::string& path, const std::string& what, std::string* error);

// True for a JSON integer (not a real) within [min, max].
bool EmuIsInt(const Json::Value& value, long long min = INT_MIN, long long max = INT_MAX);
bool EmuIsString(const Json::Value& value);
bool EmuIsBool(const Json::Value& value);
bool EmuIsReal(const Json::Value& value);

bool EmuExpectObject(const Json::Value& value, const std::string& path, std::string* error);
bool EmuExpectString(const Json::Value& value, const std::string& path, std::string* error);
bool EmuExpectBool(const Json::Value& value, const std::string& path, std::string* error);
bool EmuExpectInt(const Json::Value& value, const std::string& path, std::string* error,
                  long long min = INT_MIN, long long max = INT_MAX);
// Every member of value is one of allowed; value must be an object.
bool EmuExpectMembers(const Json::Value& value, const std::string& path,
                      std::initializer_list<const char*> allowed, std::string* error);

// Objects merge member by member (recursively); anything else is replaced.
Json::Value EmuOverlay(const Json::Value& base, const Json::Value& over);
// One level: members of over replace those of base; a member for which
// removes(value) holds is deleted instead.
Json::Value EmuOverlayFlat(const Json::Value& base, const Json::Value& over,
                           bool (*removes)(const Json::Value& value));

}  // namespace veltemu

#endif
