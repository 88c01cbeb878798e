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
    if (!IsInteger(member) || !member.isInt64()) {
        WrongType(name, "an integer");
    }
    return member.asInt64();
}

int64_t IntMember(const Json::Value& line, const char* name, int64_t min, int64_t max)
{
    const Json::Value& member = Present(line, name);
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
    if (std::as_const(line)[name].isNull()) {  // absent or null
        return Json::Value();
    }
    ObjectMember(line, name);  // anything but an object is refused
    return std::move(line[name]);
}

namespace {

// Whether name is one of the whitespace-separated words.
bool IsOneOf(const std::string& words, const char* name, std::size_t nameLen)
{
    static const char kSpace[] = " \t\n";
    for (std::size_t at = words.find_first_not_of(kSpace); at != std::string::npos;) {
        std::size_t end = words.find_first_of(kSpace, at);
        end = end == std::string::npos ? words.size() : end;
        if (end - at == nameLen && words.compare(at, nameLen, name, nameLen) == 0) {
            return true;
        }
        at = words.find_first_not_of(kSpace, end);
    }
    return false;
}

}  // namespace

void ExpectOnlyMembers(const Json::Value& line, const std::string& lineName, const std::string& members)
{
    // Every line passes here: the members are checked in place, and the list
    // of known names is made only for the error.
    for (auto member = line.begin(); member != line.end(); ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        const std::size_t nameLen = static_cast<std::size_t>(end - name);
        if (IsOneOf(members, name, nameLen) || std::string_view(name, nameLen) == "tag") {
            continue;
        }
        std::vector<std::string> known;
        std::istringstream words(members);
        for (std::string word; words >> word;) {
            known.push_back(word);
        }
        known.push_back("tag");
        throw CBadLine("unknown member \"" + std::string(name, nameLen) + "\"; " + lineName + " takes " +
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
    return "a JSON value";
}
