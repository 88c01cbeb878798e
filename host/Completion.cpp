/*
 * Tab completion for the host's JSON lines. Locate scans only the text before the cursor, tracking
 * strings, object and array nesting, and which member a value string belongs to. CompleteAt then
 * picks member names by depth or values by member, and keeps the sorted, unique ones that start
 * with the typed text. Nothing is kept between calls but the compiled regex.
 */
#include "Completion.h"

#include <VirtualTV.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "CallTable.h"
#include "EntryPoints.h"
#include "HostOperations.h"
#include "PlatformVerbs.h"
#include "RequestDispatcher.h"
#include "Waits.h"

namespace {

// Where the cursor stands: inside a string or not; if so, whether that string
// is a member name or a value, the member it belongs to, and how deep in
// objects it is (1: the line itself).
struct Position {
    bool bInString = false;
    bool bMemberName = false;
    std::string strMember;  // the member whose value the string is
    std::size_t nStart = 0; // where the string's text begins
    int nDepth = 0;
};

// Example: for {"call": "pro the name "call" closes with nameNext set, and the ':' turns that into
// lastWasName. The third quote then opens a value string at offset 10 with strMember "call" and
// depth 1, so CompleteAt offers "productinfo".
Position Locate(const std::string& text)
{
    Position at;
    std::string lastString;   // the text of the last complete string
    bool lastWasName = false; // it was followed by ':'
    bool expectName = false;  // after '{' or ',' in an object
    std::vector<char> nesting;
    bool nameNext = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (at.bInString) {
            // Skips the escaped character so that \" does not end the string. A backslash at the
            // very end pushes i past the text, and the scan finishes still inside the string.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                at.bInString = false;
                lastString = text.substr(at.nStart, i - at.nStart);
                lastWasName = false;
                nameNext = at.bMemberName;
            }
            continue;
        }
        switch (c) {
        case '"':
            at.bInString = true;
            at.nStart = i + 1;
            at.bMemberName = expectName;
            // A value string is tied to a member only when the last complete string was a name
            // followed by ':'.
            at.strMember = at.bMemberName ? "" : (lastWasName ? lastString : "");
            expectName = false;
            break;
        case '{':
        case '[':
            nesting.push_back(c);
            expectName = c == '{';
            break;
        case '}':
        case ']':
            if (!nesting.empty()) {
                nesting.pop_back();
            }
            expectName = false;
            break;
        case ',':
            // After ',' the next string is a member name only inside an object; inside an array it
            // is a value.
            expectName = !nesting.empty() && nesting.back() == '{';
            lastWasName = false;
            break;
        case ':':
            lastWasName = nameNext;
            nameNext = false;
            break;
        default:
            break;
        }
    }
    // Only '{' entries count, so arrays add no depth: in {"request": {"params": [ the depth is 2.
    at.nDepth = static_cast<int>(std::count(nesting.begin(), nesting.end(), '{'));
    return at;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

void Append(std::vector<std::string>* to, const std::vector<std::string>& names)
{
    to->insert(to->end(), names.begin(), names.end());
}

// The func names of the line's call, or of every call while it names none.
std::vector<std::string> FuncNamesOf(const std::string& line)
{
    // Searches the whole line, not just the text before the cursor, so a call named after the
    // cursor still narrows the func names.
    static const std::regex kCall("\"call\"\\s*:\\s*\"([^\"]*)\"");
    std::smatch found;
    if (std::regex_search(line, found, kCall)) {
        return FuncNames(found[1].str());
    }
    std::vector<std::string> all;
    for (const std::string& call : EntryPointNames()) {
        Append(&all, FuncNames(call));
    }
    return all;
}

std::vector<std::string> ValuesOf(const std::string& member, const std::string& line)
{
    if (member == "call") {
        return EntryPointNames();
    }
    if (member == "func" || member == "launchType") {
        return FuncNamesOf(line);
    }
    if (member == "host") {
        return HostOperationNames();
    }
    if (member == "platform") {
        return PlatformVerbNames();
    }
    if (member == "wait") {
        return WaitNames();
    }
    if (member == "what") {
        return veltemu::ObservableNames();
    }
    return {};
}

std::vector<std::string> MemberNames(int depth)
{
    std::vector<std::string> names;
    if (depth == 1) {
        Append(&names, LineKindNames());
        Append(&names, Words(kCallMembers));
        names.push_back("tag");
    } else if (depth == 2) {
        names = {"func", "params"};
    }
    return names;
}

}  // namespace

Completion CompleteAt(const std::string& line, std::size_t cursor)
{
    Completion result;
    // A cursor past the end of the line is clamped to the line's length.
    const std::string before = line.substr(0, std::min(cursor, line.size()));
    const Position at = Locate(before);
    if (!at.bInString) {
        return result;
    }
    result.strTyped = before.substr(at.nStart);
    std::vector<std::string> names =
        at.bMemberName ? MemberNames(at.nDepth) : ValuesOf(at.strMember, line);
    // Lists can repeat names. With no call named, "getModel" comes from both device and
    // productinfo, and "setChannel" from tune, tunehelper and tunehelper2; each is kept once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        if (name.compare(0, result.strTyped.size(), result.strTyped) == 0) {
            result.candidates.push_back(name);
        }
    }
    return result;
}

// Cuts the prefix down at each candidate. For getModel, getModelInfo and getModelSeries the result
// stays "getModel"; with no candidates it is empty.
std::string CommonPrefix(const std::vector<std::string>& candidates)
{
    if (candidates.empty()) {
        return "";
    }
    std::string prefix = candidates.front();
    for (const std::string& name : candidates) {
        std::size_t n = 0;
        while (n < prefix.size() && n < name.size() && prefix[n] == name[n]) {
            ++n;
        }
        prefix.resize(n);
    }
    return prefix;
}
