// Reading velt-host output and comparing it with expected lines.
#ifndef VELT_TESTS_JSON_LINES_H
#define VELT_TESTS_JSON_LINES_H

#include <json/json.h>

#include <string>
#include <vector>

namespace velttest {

// One value per non-blank line; a line that is not JSON fails the test.
std::vector<Json::Value> ParseJsonLines(const std::string& text);

// --pretty output: each record ends with a "}" alone at the start of a line.
std::vector<Json::Value> ParsePrettyRecords(const std::string& text);

// Stands for a value that differs from run to run: the expected string "…"
// matches any value; inside a longer string it matches any text there
// ("http://127.0.0.1:…/status").
extern const char kAnyValue[];

// Whether an actual object may hold members the expected one does not name.
enum class MemberRule {
    AtLeast,  // scenarios state what they test
    Exactly,  // documentation shows the whole answer
};

// Empty when actual has everything expected has: each member of an expected
// object present and matching, arrays element by element, anything else equal
// (or a kAnyValue pattern that fits). Otherwise says where they differ.
std::string Mismatch(const Json::Value& expected, const Json::Value& actual, const std::string& path = "",
                     MemberRule rule = MemberRule::AtLeast);

// Compares a host's output with a script's expected lines. Answers must match
// one for one and in order; so must events ({"event": ...}) among themselves.
// An event happens when it happens, so it may come earlier than the expected
// lines show it, never later: never after the answer that follows it there
// (scripts put a wait for the event there). Empty when the output fits.
std::string ScriptMismatch(const std::vector<Json::Value>& expected, const std::vector<Json::Value>& actual,
                           MemberRule rule = MemberRule::AtLeast);

}  // namespace velttest

#endif
