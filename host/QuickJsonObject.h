// The common shape of an input line read without jsoncpp's reader, which costs
// several times more per line: an object of plain strings (printable ASCII, no
// escapes), short integers, true, false, null, arrays and objects. Anything
// else, including every malformed line, is left to the strict reader, which
// also gives the error texts. What this accepts, the strict reader reads to an
// equal value (the host-line fuzz target checks it). Any thread.
#ifndef VELT_HOST_QUICK_JSON_OBJECT_H
#define VELT_HOST_QUICK_JSON_OBJECT_H

#include <json/json.h>

#include <string_view>

// True with *out the object; false (*out unspecified) when the text is not of
// the common shape and the strict reader must read it.
bool QuickParseObject(std::string_view text, Json::Value* out);

#endif
