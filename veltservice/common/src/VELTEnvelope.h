// The result envelope shared by the entry points. Any thread.
#ifndef VELT_COMMON_ENVELOPE_H
#define VELT_COMMON_ENVELOPE_H

#include <json/json.h>

#include <string_view>

// {"rsp": "func error"}: the answer to a request whose "func" is missing or not a string.
Json::Value VELTFuncErrorEnvelope();

// {"req": func, "rsp": outcome}: the answer of an entry point that knew the func.
Json::Value VELTAnswer(std::string_view func, Json::Value&& outcome);

// The same for a func found in an operation table: szFunc is the table's
// literal, which the answer shares instead of copying.
Json::Value VELTAnswer(Json::StaticString szFunc, Json::Value&& outcome);

#endif
