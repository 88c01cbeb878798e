// Typed reads of request members. Each answers true and writes the out-value
// only when the value holds exactly that JSON type; otherwise the out-value is
// left as it was. Any thread.
#ifndef VELT_COMMON_JSON_ACCESSOR_H
#define VELT_COMMON_JSON_ACCESSOR_H

#include <json/json.h>

#include <string>

#include "VELTExport.h"

extern "C" {
VELT_API bool getIntData(const Json::Value& value, int* out);
VELT_API bool getUIntData(const Json::Value& value, unsigned int* out);
VELT_API bool getDoubleData(const Json::Value& value, double* out);
VELT_API bool getBoolData(const Json::Value& value, bool* out);
VELT_API bool getStringData(const Json::Value& value, std::string* out);
// True for an object or an array, empty ones included.
VELT_API bool getJsonData(const Json::Value& value, Json::Value* out);
}

#endif
