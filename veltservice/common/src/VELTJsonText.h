// JSON values to and from the texts the platform services exchange. Any thread.
#ifndef VELT_COMMON_JSON_TEXT_H
#define VELT_COMMON_JSON_TEXT_H

#include <json/json.h>

#include <string>

#include "VELTJsonLine.h"  // VELTOneLineJson

// The one reader for every text the library parses (settings, system settings,
// content-server client answers, server bodies): comments allowed, nesting
// limited to the reader's depth, never throwing. False when text is not JSON
// (a text nested too deep is not JSON either); out is then null, or, with
// bKeepPartial, what the reader made of the text before it stopped.
bool VELTParseJson(const std::string& text, Json::Value& out, bool bKeepPartial = false);
// Exactly value.toStyledString() (tab-indented, a trailing newline).
std::string VELTStyledJson(const Json::Value& value);

#endif
