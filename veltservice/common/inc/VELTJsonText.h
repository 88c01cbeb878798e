// JSON values to and from the texts the platform services exchange. Any thread.
#ifndef VELT_COMMON_JSON_TEXT_H
#define VELT_COMMON_JSON_TEXT_H

#include <json/json.h>

#include <string>

// Parses text into out; false (out null) when it is not JSON. Never throws.
bool VELTParseJson(const std::string& text, Json::Value& out);
// Compact one-line text, without a trailing newline.
std::string VELTOneLineJson(const Json::Value& value);
// Exactly value.toStyledString() (tab-indented, a trailing newline).
std::string VELTStyledJson(const Json::Value& value);

#endif
