// Reading a member of a JSON value that may be anything. Any thread.
#ifndef VELT_COMMON_JSON_MEMBER_H
#define VELT_COMMON_JSON_MEMBER_H

#include <json/json.h>

#include <string_view>

#include "VELTJsonAccessor.h"

// The named member of an object; a null value for anything that is not an
// object, where jsoncpp's operator[] would throw.
const Json::Value& getMemberValue(const Json::Value& object, const char* name);

// A string's text read in place, not copied; false for anything that is not a
// string. The view's data() is jsoncpp's C string (asCString): a NUL follows
// the text, so it can be logged with %s, which stops at an embedded NUL as
// c_str() would.
bool VELTReadText(const Json::Value& value, std::string_view* out);

#endif
