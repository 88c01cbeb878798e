// Typed reads of request members. Each answers true and writes the out-value
// only when the value holds exactly that JSON type; otherwise the out-value is
// left as it was. Any thread.
#ifndef VELT_COMMON_JSON_ACCESSOR_H
#define VELT_COMMON_JSON_ACCESSOR_H

#include <json/json.h>

#include <string>

extern "C" {
bool getIntData(const Json::Value& value, int* out);
bool getUIntData(const Json::Value& value, unsigned int* out);
bool getDoubleData(const Json::Value& value, double* out);
bool getBoolData(const Json::Value& value, bool* out);
bool getStringData(const Json::Value& value, std::string* out);
// True for an object or an array, empty ones included.
bool getJsonData(const Json::Value& value, Json::Value* out);
}

// The named member of an object; a null value for anything that is not an
// object, where jsoncpp's operator[] would throw.
const Json::Value& getMemberValue(const Json::Value& object, const char* name);

#endif
