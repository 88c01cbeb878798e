#include "VELTJsonMember.h"

#include <cstring>

// jsoncpp's isInt() accepts 1.0 and isDouble() accepts 5; callers rely on the
// stored type, so an integer is never a double and a real never an integer.
static bool IsStoredInteger(const Json::Value& value)
{
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

extern "C" {

bool getIntData(const Json::Value& value, int* out)
{
    if (!IsStoredInteger(value) || !value.isInt()) {
        return false;
    }
    *out = value.asInt();
    return true;
}

bool getUIntData(const Json::Value& value, unsigned int* out)
{
    if (!IsStoredInteger(value) || !value.isUInt()) {
        return false;
    }
    *out = value.asUInt();
    return true;
}

bool getDoubleData(const Json::Value& value, double* out)
{
    if (value.type() != Json::realValue) {
        return false;
    }
    *out = value.asDouble();
    return true;
}

bool getBoolData(const Json::Value& value, bool* out)
{
    if (value.type() != Json::booleanValue) {
        return false;
    }
    *out = value.asBool();
    return true;
}

bool getStringData(const Json::Value& value, std::string* out)
{
    if (value.type() != Json::stringValue) {
        return false;
    }
    *out = value.asString();
    return true;
}

bool getJsonData(const Json::Value& value, Json::Value* out)
{
    if (value.type() != Json::objectValue && value.type() != Json::arrayValue) {
        return false;
    }
    *out = value;
    return true;
}

}  // extern "C"

const Json::Value& getMemberValue(const Json::Value& object, const char* name)
{
    static const Json::Value kNull;
    if (object.type() != Json::objectValue) {
        return kNull;
    }
    const Json::Value* member = object.find(name, name + std::strlen(name));
    return member != nullptr ? *member : kNull;
}

bool VELTReadText(const Json::Value& value, std::string_view* out)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (value.type() != Json::stringValue) {
        return false;
    }
    // getString fails only for a string value without storage: asString's "",
    // and a view whose data() still ends in a NUL.
    *out = value.getString(&begin, &end) ? std::string_view(begin, static_cast<std::size_t>(end - begin))
                                         : std::string_view("");
    return true;
}
