// Typed reads of the members of one input line. A missing or ill-typed member
// throws CBadLine with a text that names it; the dispatcher turns that into the
// line's error answer, so handlers read members without checking each one.
// Any thread; stateless.
#ifndef VELT_HOST_LINE_MEMBERS_H
#define VELT_HOST_LINE_MEMBERS_H

#include <json/json.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class CBadLine : public std::runtime_error {
public:
    explicit CBadLine(const std::string& text) : std::runtime_error(text) {}
};

std::string StringMember(const Json::Value& line, const char* name);
std::string OptionalStringMember(const Json::Value& line, const char* name, const std::string& absent);

int64_t IntMember(const Json::Value& line, const char* name);
// An integer within [min, max].
int64_t IntMember(const Json::Value& line, const char* name, int64_t min, int64_t max);
int64_t OptionalIntMember(const Json::Value& line, const char* name, int64_t min, int64_t max, int64_t absent);

const Json::Value& ObjectMember(const Json::Value& line, const char* name);
// Null when absent or null; otherwise moved out of the line (a request can be large).
Json::Value TakeOptionalObjectMember(Json::Value& line, const char* name);

// Throws CBadLine naming the first member of line that is neither its kind
// (the member that names it: "call", "wait"), nor in members (space-separated
// names), nor "tag":
//   unknown member "tga"; a "call" line takes "call", "request", "caller", "tag"
//   unknown member "x"; a "wait": "ms" line takes "wait", "ms", "tag"
// name is the kind member's value, when the line's kind has several ("ms").
// Every line passes here, so nothing is composed unless a member is refused.
void ExpectOnlyMembers(const Json::Value& line, std::string_view kind, std::string_view name,
                       std::string_view members);

// "a JSON array" and the like, for error texts.
std::string DescribeType(const Json::Value& value);

#endif
