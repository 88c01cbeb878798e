// The result envelope shared by the entry points. Any thread.
#ifndef VELT_COMMON_ENVELOPE_H
#define VELT_COMMON_ENVELOPE_H

#include <json/json.h>

// {"rsp": "func error"}: the answer to a request whose "func" is missing or not a string.
Json::Value VELTFuncErrorEnvelope();

#endif
