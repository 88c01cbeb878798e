// The result envelope shared by the entry points. Any thread.
#ifndef VELT_COMMON_ENVELOPE_H
#define VELT_COMMON_ENVELOPE_H

#include <json/json.h>

#include <string>

// {"rsp": "func error"}: the answer to a request whose "func" is missing or not a string.
Json::Value VELTFuncErrorEnvelope();

// {"req": strFunc, "rsp": outcome}: the answer of an entry point that knew the func.
Json::Value VELTAnswer(const std::string& strFunc, Json::Value outcome);

#endif
