// JSON values to and from text, in the forms the platform's services take:
// one line without a trailing newline, or styled (indented) text. Any thread.
#ifndef VELT_COMMON_JSON_TEXT_H
#define VELT_COMMON_JSON_TEXT_H

#include <json/json.h>

#include <string>

std::string VELTCompactJson(const Json::Value& value);
std::string VELTStyledJson(const Json::Value& value);
// False (and *out null) when text is not JSON.
bool VELTParseJson(const std::string& text, Json::Value* out);

#endif
