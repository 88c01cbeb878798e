/*
 * Turns host output into JSON values, either one per non-blank line or as pretty-printed records,
 * and compares expected values with actual ones. Mismatch walks the expected value recursively and
 * returns the first difference as a message naming its path, or an empty string. A string holding
 * kAnyValue is a pattern, checked by FitsPattern. ScriptMismatch sorts both line lists into
 * answers and events with SplitByKind and compares each kind in order with CompareInOrder. It then
 * checks that no actual event arrives after the answer that followed it in the expected lines.
 */
#include "JsonLines.h"

#include <sstream>
#include <vector>

#include "TvTestSupport.h"

namespace velttest {

const char kAnyValue[] = "\xE2\x80\xA6";  // U+2026, the horizontal ellipsis

namespace {

// Empty indentation makes jsoncpp write the value on one line, so it fits inside a single failure
// message.
std::string Compact(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// A text fits when it starts with the pattern's text before the first mark,
// ends with its text after the last one, and holds the texts between the
// marks in order, without overlap.
bool FitsPattern(const std::string& pattern, const std::string& text)
{
    // Cuts the pattern at every mark, so n marks give n+1 parts, empty ones included: "a…b…c"
    // gives a, b, c, and "…" alone gives two empty parts.
    const std::string mark = kAnyValue;
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t next = pattern.find(mark, from);
        parts.push_back(pattern.substr(from, next == std::string::npos ? std::string::npos : next - from));
        if (next == std::string::npos) {
            break;
        }
        from = next + mark.size();
    }
    const std::string& head = parts.front();
    const std::string& tail = parts.back();
    // The length test comes first so head and tail cannot share characters: "ab…ba" needs at least
    // 4 characters, so "aba" fails although it starts with "ab" and ends with "ba".
    if (text.size() < head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    // Middle parts must lie wholly between the end of the head and the start of the tail.
    const size_t end = text.size() - tail.size();
    size_t at = head.size();
    // Each middle part is taken at its earliest position after the previous one, which leaves the
    // most room for the rest: for "a…b…c" against "a-b-b-c", end is 6, "b" is found at 2, and the
    // text fits.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        const size_t found = text.find(parts[i], at);
        if (found == std::string::npos || found + parts[i].size() > end) {
            return false;
        }
        at = found + parts[i].size();
    }
    return true;
}

bool IsPattern(const Json::Value& expected)
{
    // Only strings can be patterns; an expected number, object or array is always compared by
    // value.
    return expected.isString() && expected.asString().find(kAnyValue) != std::string::npos;
}

}  // namespace

std::vector<Json::Value> ParseJsonLines(const std::string& text)
{
    std::vector<Json::Value> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines holding only spaces, tabs or carriage returns are skipped; any other line goes to
        // ParseJson.
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            values.push_back(ParseJson(line));
        }
    }
    return values;
}

std::vector<Json::Value> ParsePrettyRecords(const std::string& text)
{
    std::vector<Json::Value> records;
    std::istringstream lines(text);
    std::string line;
    std::string record;
    while (std::getline(lines, line)) {
        record += line + "\n";
        // Only a line that is exactly "}" closes a record; an indented closing brace of a nested
        // object does not.
        if (line == "}") {
            records.push_back(ParseJson(record));
            record.clear();
        }
    }
    // Leftover text after the last record is a non-fatal failure, and the records already read are
    // still returned.
    EXPECT_EQ(record.find_first_not_of(" \t\n"), std::string::npos) << "unfinished record: " << record;
    return records;
}

std::string Mismatch(const Json::Value& expected, const Json::Value& actual, const std::string& path,
                     MemberRule rule)
{
    // The top level has an empty path and is reported as "the line"; member paths start with a
    // dot, as in ".rsp.id".
    const std::string where = path.empty() ? "the line" : path;
    if (IsPattern(expected)) {
        const std::string pattern = expected.asString();
        // A pattern that is the mark alone accepts any value, null and objects included; a longer
        // pattern accepts only a string that fits.
        if (pattern == kAnyValue || (actual.isString() && FitsPattern(pattern, actual.asString()))) {
            return "";
        }
        return where + " should fit " + Compact(expected) + " but is " + Compact(actual);
    }
    if (expected.isObject()) {
        if (!actual.isObject()) {
            return where + " should be an object but is " + Compact(actual);
        }
        // Depth-first: the first missing or differing member ends the walk, so only one difference
        // is reported.
        for (const std::string& name : expected.getMemberNames()) {
            const std::string memberPath = path + "." + name;
            if (!actual.isMember(name)) {
                return memberPath + " is missing";
            }
            const std::string difference = Mismatch(expected[name], actual[name], memberPath, rule);
            if (!difference.empty()) {
                return difference;
            }
        }
        // Unexpected members are looked for only after every expected member matched, and at every
        // nesting level, since the rule is passed down.
        if (rule == MemberRule::Exactly) {
            for (const std::string& name : actual.getMemberNames()) {
                if (!expected.isMember(name)) {
                    return path + "." + name + " is not expected";
                }
            }
        }
        return "";
    }
    if (expected.isArray()) {
        // Arrays must match in length; there is no pattern for extra elements.
        if (!actual.isArray() || actual.size() != expected.size()) {
            return where + " should be an array of " + std::to_string(expected.size()) + " but is " +
                   Compact(actual);
        }
        for (Json::ArrayIndex i = 0; i < expected.size(); ++i) {
            const std::string difference =
                Mismatch(expected[i], actual[i], path + "[" + std::to_string(i) + "]", rule);
            if (!difference.empty()) {
                return difference;
            }
        }
        return "";
    }
    // Every other value is compared with jsoncpp's equality.
    if (expected != actual) {
        return where + " should be " + Compact(expected) + " but is " + Compact(actual);
    }
    return "";
}

namespace {

struct Split {
    // Positions in the original list are kept so messages can give 1-based line numbers.
    std::vector<size_t> answers;  // positions of answer lines
    std::vector<size_t> events;   // positions of event lines
};

Split SplitByKind(const std::vector<Json::Value>& lines)
{
    Split split;
    for (size_t i = 0; i < lines.size(); ++i) {
        (lines[i].isObject() && lines[i].isMember("event") ? split.events : split.answers).push_back(i);
    }
    return split;
}

std::string CompareInOrder(const char* kind, const std::vector<Json::Value>& expected,
                           const std::vector<size_t>& expectedAt, const std::vector<Json::Value>& actual,
                           const std::vector<size_t>& actualAt, MemberRule rule)
{
    // Shared pairs are compared first, so a differing line is reported ahead of a difference in
    // count.
    for (size_t k = 0; k < expectedAt.size() && k < actualAt.size(); ++k) {
        const std::string difference = Mismatch(expected[expectedAt[k]], actual[actualAt[k]], "", rule);
        if (!difference.empty()) {
            return std::string(kind) + " " + std::to_string(k + 1) + " (expected line " +
                   std::to_string(expectedAt[k] + 1) + ", output line " + std::to_string(actualAt[k] + 1) +
                   "): " + difference;
        }
    }
    if (expectedAt.size() != actualAt.size()) {
        return std::to_string(expectedAt.size()) + " " + kind + "s expected, " + std::to_string(actualAt.size()) +
               " written";
    }
    return "";
}

}  // namespace

std::string ScriptMismatch(const std::vector<Json::Value>& expected, const std::vector<Json::Value>& actual,
                           MemberRule rule)
{
    const Split want = SplitByKind(expected);
    const Split got = SplitByKind(actual);
    // Events are compared only once the answers matched, so one problem is reported at a time.
    std::string difference = CompareInOrder("answer", expected, want.answers, actual, got.answers, rule);
    if (difference.empty()) {
        difference = CompareInOrder("event", expected, want.events, actual, got.events, rule);
    }
    if (!difference.empty()) {
        return difference;
    }
    // Example: expected [answer, event, answer] gives answers {0, 2} and events {1}, so
    // answersBefore is 1; actual [answer, answer, event] gives events {2} and answers {0, 1}, and
    // 2 > 1 fails, while [event, answer, answer] passes.
    size_t answersBefore = 0;  // expected answers preceding the current event
    for (size_t k = 0; k < want.events.size(); ++k) {
        while (answersBefore < want.answers.size() && want.answers[answersBefore] < want.events[k]) {
            ++answersBefore;
        }
        // got.events[k] exists because equal counts were checked above; when no expected answer
        // follows the event, answersBefore equals the count and the event may come anywhere.
        if (answersBefore < got.answers.size() && got.events[k] > got.answers[answersBefore]) {
            return "event " + std::to_string(k + 1) + " came after output line " +
                   std::to_string(got.answers[answersBefore] + 1) + ", which should follow it";
        }
    }
    return "";
}

}  // namespace velttest
