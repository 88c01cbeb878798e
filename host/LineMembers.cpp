/*
 * Each typed read first gets the member through Present, which throws when the member is absent,
 * then checks its jsoncpp type and leaves the error text to WrongType. The optional reads test for
 * the member first, so only absence yields the default. A present member of the wrong type, null
 * included, still throws. ExpectOnlyMembers checks a line's member names against a space-separated
 * list, and DescribeType names a value's type for other error texts.
 */
#include "LineMembers.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "NamedTable.h"

namespace {

const Json::Value& Present(const Json::Value& line, const char* name)
{
    // Unlike operator[], find tells an absent member apart from one that is present with null.
    const Json::Value* member = line.find(name, name + std::char_traits<char>::length(name));
    if (member == nullptr) {
        throw CBadLine(std::string("member \"") + name + "\" is missing");
    }
    return *member;
}

[[noreturn]] void WrongType(const char* name, const std::string& wanted)
{
    throw CBadLine(std::string("member \"") + name + "\" must be " + wanted);
}

bool IsInteger(const Json::Value& value)
{
    // Reals are excluded by type because jsoncpp's isInt64 also accepts a real with an integral
    // value, such as 3.0.
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

}  // namespace

std::string StringMember(const Json::Value& line, const char* name)
{
    const Json::Value& member = Present(line, name);
    if (!member.isString()) {
        WrongType(name, "a string");
    }
    return member.asString();
}

std::string OptionalStringMember(const Json::Value& line, const char* name, const std::string& absent)
{
    return line.isMember(name) ? StringMember(line, name) : absent;
}

int64_t IntMember(const Json::Value& line, const char* name)
{
    const Json::Value& member = Present(line, name);
    // isInt64 further refuses an unsigned value above the int64_t maximum.
    if (!IsInteger(member) || !member.isInt64()) {
        WrongType(name, "an integer");
    }
    return member.asInt64();
}

int64_t IntMember(const Json::Value& line, const char* name, int64_t min, int64_t max)
{
    const Json::Value& member = Present(line, name);
    // For min 0 and max 10, a value of 11 throws "member ... must be an integer from 0 to 10".
    if (!IsInteger(member) || !member.isInt64() || member.asInt64() < min || member.asInt64() > max) {
        WrongType(name, "an integer from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return member.asInt64();
}

int64_t OptionalIntMember(const Json::Value& line, const char* name, int64_t min, int64_t max, int64_t absent)
{
    return line.isMember(name) ? IntMember(line, name, min, max) : absent;
}

const Json::Value& ObjectMember(const Json::Value& line, const char* name)
{
    const Json::Value& member = Present(line, name);
    if (!member.isObject()) {
        WrongType(name, "an object");
    }
    return member;
}

Json::Value TakeOptionalObjectMember(Json::Value& line, const char* name)
{
    // std::as_const selects the const operator[], which does not insert an absent member into the
    // line.
    if (std::as_const(line)[name].isNull()) {  // absent or null
        return Json::Value();
    }
    // Called only for its throw on a non-object; its result is discarded.
    ObjectMember(line, name);  // anything but an object is refused
    return std::move(line[name]);
}

namespace {

// Whether name is one of the whitespace-separated words.
bool IsOneOf(std::string_view words, std::string_view name)
{
    static const char kSpace[] = " \t\n";
    for (std::size_t at = words.find_first_not_of(kSpace); at != std::string_view::npos;) {
        std::size_t end = words.find_first_of(kSpace, at);
        end = end == std::string_view::npos ? words.size() : end;
        // For the words "request caller" and the name "caller", the first word fails, and the
        // second, which ends at the end of the string, matches.
        if (words.substr(at, end - at) == name) {
            return true;
        }
        at = words.find_first_not_of(kSpace, end);
    }
    return false;
}

}  // namespace

void ExpectOnlyMembers(const Json::Value& line, std::string_view kind, std::string_view name,
                       std::string_view members)
{
    for (auto member = line.begin(); member != line.end(); ++member) {
        const char* end = nullptr;
        const char* begin = member.memberName(&end);
        // The name is taken with its end pointer, so a name holding a NUL byte is compared whole.
        const std::string_view memberName(begin, static_cast<std::size_t>(end - begin));
        if (memberName == kind || memberName == "tag" || IsOneOf(members, memberName)) {
            continue;
        }
        // The list is built only once a member is refused. Its order is the kind, then the listed
        // members, then "tag", as in the message.
        std::vector<std::string> known{std::string(kind)};
        std::istringstream words{std::string(members)};
        for (std::string word; words >> word;) {
            known.push_back(word);
        }
        known.push_back("tag");
        std::string lineName = "a \"" + std::string(kind) + "\"";
        // With an empty name the message reads just: a "call" line takes ...
        if (!name.empty()) {
            lineName += ": \"" + std::string(name) + "\"";
        }
        throw CBadLine("unknown member \"" + std::string(memberName) + "\"; " + lineName + " line takes " +
                       QuotedNames(known));
    }
}

std::string DescribeType(const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return "a number";
    case Json::stringValue:
        return "a string";
    case Json::booleanValue:
        return "a boolean";
    case Json::arrayValue:
        return "an array";
    case Json::objectValue:
        return "an object";
    }
    // Reached only by a type value outside the cases listed.
    return "a JSON value";
}
