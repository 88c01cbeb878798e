// Reading a member of a JSON value that may be anything. Any thread.
#ifndef VELT_COMMON_JSON_MEMBER_H
#define VELT_COMMON_JSON_MEMBER_H

#include <json/json.h>

#include "VELTJsonAccessor.h"

// The named member of an object; a null value for anything that is not an
// object, where jsoncpp's operator[] would throw.
const Json::Value& getMemberValue(const Json::Value& object, const char* name);

#endif
