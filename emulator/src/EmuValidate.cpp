/*
 * Builds profile paths and "path: what" error messages, checks the JSON types of profile values,
 * and merges profiles for the sections. Each Expect helper returns true on a match and otherwise
 * calls EmuInvalid, which fills *error and returns false, so validators can chain checks with ||
 * and stop at the first failure. Integer checks go by Value::type(), so a real such as 1.0 is
 * never accepted as an integer. EmuOverlay merges nested objects recursively, while EmuOverlayFlat
 * works on one level and can delete members.
 */
#include "EmuValidate.h"

namespace veltemu {

// The root path takes no dot: ("", "web_apps") gives "web_apps", and ("web_apps", "delay_ms")
// gives "web_apps.delay_ms".
std::string EmuMemberPath(const std::string& path, const std::string& member)
{
    return path.empty() ? member : path + "." + member;
}

// For example, ("web_apps.progress_steps", 1) gives "web_apps.progress_steps[1]".
std::string EmuIndexPath(const std::string& path, Json::ArrayIndex index)
{
    return path + "[" + std::to_string(index) + "]";
}

// The empty path is the profile's root and is named "profile", as in "profile: expected an
// object".
bool EmuInvalid(const std::string& path, const std::string& what, std::string* error)
{
    // With a null error the check still fails; only the message is dropped.
    if (error != nullptr) {
        *error = (path.empty() ? std::string("profile") : path) + ": " + what;
    }
    return false;
}

bool EmuIsInt(const Json::Value& value, long long min, long long max)
{
    // jsoncpp stores an integer as either intValue or uintValue, so both branches are needed.
    if (value.type() == Json::intValue) {
        Json::LargestInt v = value.asLargestInt();
        return v >= min && v <= max;
    }
    if (value.type() == Json::uintValue) {
        Json::LargestUInt v = value.asLargestUInt();
        // A negative max admits no unsigned value, and min is tested only when it is positive,
        // because every unsigned value lies above a min of zero or less; 3000000000 fails against
        // the default max of INT_MAX.
        return max >= 0 && v <= static_cast<Json::LargestUInt>(max) &&
               (min <= 0 || v >= static_cast<Json::LargestUInt>(min));
    }
    // Reals, strings, booleans, null, arrays and objects all fail.
    return false;
}

bool EmuIsString(const Json::Value& value) { return value.type() == Json::stringValue; }
bool EmuIsBool(const Json::Value& value) { return value.type() == Json::booleanValue; }
bool EmuIsReal(const Json::Value& value) { return value.type() == Json::realValue; }

bool EmuExpectObject(const Json::Value& value, const std::string& path, std::string* error)
{
    return value.type() == Json::objectValue || EmuInvalid(path, "expected an object", error);
}

bool EmuExpectString(const Json::Value& value, const std::string& path, std::string* error)
{
    return EmuIsString(value) || EmuInvalid(path, "expected a string", error);
}

bool EmuExpectBool(const Json::Value& value, const std::string& path, std::string* error)
{
    return EmuIsBool(value) || EmuInvalid(path, "expected true or false", error);
}

bool EmuExpectInt(const Json::Value& value, const std::string& path, std::string* error,
                  long long min, long long max)
{
    // The type is checked first so the two failures read differently: 1.5 gives "expected an
    // integer", and 200 against 0 to 99 gives "expected an integer from 0 to 99".
    if (value.type() != Json::intValue && value.type() != Json::uintValue) {
        return EmuInvalid(path, "expected an integer", error);
    }
    if (!EmuIsInt(value, min, max)) {
        return EmuInvalid(path, "expected an integer from " + std::to_string(min) + " to " +
                                    std::to_string(max), error);
    }
    return true;
}

bool EmuExpectMembers(const Json::Value& value, const std::string& path,
                      std::initializer_list<const char*> allowed, std::string* error)
{
    if (!EmuExpectObject(value, path, error)) {
        return false;
    }
    // The first member not in allowed ends the check and is reported at its own path, such as
    // "web_apps.delay" for a misspelt key.
    for (const std::string& name : value.getMemberNames()) {
        bool known = false;
        for (const char* a : allowed) {
            known = known || name == a;
        }
        if (!known) {
            return EmuInvalid(EmuMemberPath(path, name), "unknown member", error);
        }
    }
    return true;
}

Json::Value EmuOverlay(const Json::Value& base, const Json::Value& over)
{
    // For example, base {"a":{"x":1,"y":2}} under over {"a":{"y":3}} gives {"a":{"x":1,"y":3}};
    // arrays and scalars replace the base value whole.
    if (base.type() != Json::objectValue || over.type() != Json::objectValue) {
        return over;
    }
    Json::Value result = base;
    for (const std::string& name : over.getMemberNames()) {
        // A member missing from base comes back from get as null, which is not an object, so
        // over's value is taken whole.
        result[name] = EmuOverlay(base.get(name, Json::Value()), over[name]);
    }
    return result;
}

Json::Value EmuOverlayFlat(const Json::Value& base, const Json::Value& over,
                           bool (*removes)(const Json::Value& value))
{
    // A base that is not an object counts as an empty object, and an over that is not an object
    // leaves the result unchanged.
    Json::Value result = base.type() == Json::objectValue ? base : Json::Value(Json::objectValue);
    if (over.type() != Json::objectValue) {
        return result;
    }
    for (const std::string& name : over.getMemberNames()) {
        // The caller's removes decides which values delete a member rather than set it.
        if (removes(over[name])) {
            result.removeMember(name);
        } else {
            result[name] = over[name];
        }
    }
    return result;
}

}  // namespace veltemu
