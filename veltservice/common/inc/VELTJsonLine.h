// A JSON value as one line of text, for programs that pass the library's
// answers and events on as lines (the service host does). Any thread.
#ifndef VELT_COMMON_JSON_LINE_H
#define VELT_COMMON_JSON_LINE_H

#include <json/json.h>

#include <string>

#include "VELTExport.h"

// The text jsoncpp's StreamWriterBuilder writes with "indentation" "" (the
// same bytes), without a line end, written several times faster.
VELT_API std::string VELTOneLineJson(const Json::Value& value);

#endif
