/*
 * Reads each input line through CLineParser, which tries QuickParseObject first and falls back to
 * jsoncpp's strict reader, whose errors it condenses to one line. The parsed object is then routed
 * by the single member that names its kind to that kind's handler in kKinds. Handle skips blank
 * lines and reports over-long ones. It answers in place, or, for call lines when the host has a
 * pool, queues m_Answer on the pool. m_Answer copies the request's tag into the answer, and
 * m_WriteError writes an error object and counts it in nErrorLines.
 */
#include "RequestDispatcher.h"

#include <exception>
#include <sstream>
#include <string_view>
#include <utility>

#include <VELTThreadPool.h>

#include "CallTable.h"
#include "HostOperations.h"
#include "LineMembers.h"
#include "NamedTable.h"
#include "PlatformVerbs.h"
#include "QuickJsonObject.h"
#include "Waits.h"

// 1048576 bytes. The console also uses this value as its HTTP body limit.
const std::size_t kMaxLineBytes = 1024 * 1024;

namespace {

// {"say": TEXT} is echoed: it lets a script narrate its own output.
std::optional<Json::Value> Say(const Json::Value& line, HostRuntime&)
{
    ExpectOnlyMembers(line, "say", "", "");
    Json::Value answer(Json::objectValue);
    answer["say"] = StringMember(line, "say");
    return answer;
}

struct LineKind {
    const char* name;
    LineHandler handle;
};

// Table order decides which kind is named first in the "names both" error.
const LineKind kKinds[] = {
    {"call", HandleCall},
    {"host", ReadingLine<HandleHostOperation>},
    {"platform", ReadingLine<HandlePlatformVerb>},
    {"wait", ReadingLine<HandleWait>},
    {"say", ReadingLine<Say>},
};
constexpr std::size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

bool IsBlank(const std::string& text)
{
    // An empty line, or one holding only spaces, tabs or similar whitespace, gets no answer at
    // all.
    return text.find_first_not_of(" \t\r\f\v") == std::string::npos;
}

// jsoncpp lists each error as "* Line 1, Column 2\n  Syntax error: ..."; the
// first one is the cause, and an error answer is one line.
std::string FirstError(const std::string& text)
{
    std::string result;
    std::istringstream lines(text);
    std::string part;
    while (std::getline(lines, part)) {
        const std::size_t first = part.find_first_not_of(" \t");
        if (first == std::string::npos) {
            continue;
        }
        const bool starts = part.compare(first, 2, "* ") == 0;
        if (starts && !result.empty()) {
            break;
        }
        part.erase(0, starts ? first + 2 : first);
        result += (result.empty() ? "" : " ") + part;
    }
    return result;
}

}  // namespace

Json::CharReader* NewStrictLineReader()
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // A non-object root is answered with its own, clearer error.
    builder["strictRoot"] = false;
    return builder.newCharReader();
}

CLineParser::CLineParser() : m_pReader(NewStrictLineReader()) {}

Json::Value CLineParser::Parse(const std::string& text) const
{
    Json::Value value;
    // The quick path only ever accepts objects, so a hit needs no type check.
    if (QuickParseObject(text, &value)) {
        return value;
    }
    std::string errors;
    bool parsed = false;
    try {
        parsed = m_pReader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const std::exception& tooDeep) {
        errors = tooDeep.what();
    }
    if (!parsed) {
        throw CBadLine("not JSON: " + FirstError(errors));
    }
    if (!value.isObject()) {
        throw CBadLine("not a JSON object but " + DescribeType(value));
    }
    return value;
}

CRequestDispatcher::CRequestDispatcher(HostRuntime& host) : m_host(host) {}

void CRequestDispatcher::Handle(const InputLine& line)
{
    // The reader has already dropped the rest of the line. Only its number is reported, with a
    // null request, so no tag can be taken from it.
    if (line.bTooLong) {
        m_WriteError(line.nNumber,
                     "line longer than " + std::to_string(kMaxLineBytes) + " bytes; the rest of it is skipped",
                     Json::Value());
        return;
    }
    if (IsBlank(line.strText)) {
        return;
    }
    Json::Value request;
    try {
        request = m_parser.Parse(line.strText);
    } catch (const CBadLine& bad) {
        m_WriteError(line.nNumber, bad.what(), request);
        return;
    }
    if (m_host.pool != nullptr && request.isMember("call")) {
        const long number = line.nNumber;
        // The request is moved into the closure, which a worker runs later against this
        // dispatcher. The dispatcher must therefore outlive every queued call.
        m_host.pool->Enqueue([this, number, request = std::move(request)]() mutable { m_Answer(number, request); });
        return;
    }
    m_Answer(line.nNumber, request);
}

void CRequestDispatcher::m_Answer(long number, Json::Value& request)
{
    try {
        std::optional<Json::Value> answer = m_Route(request);
        if (answer) {
            // The tag is copied from the request after the handler has run, so a script can match
            // answers that arrive out of order.
            if (request.isMember("tag")) {
                (*answer)["tag"] = request["tag"];
            }
            m_host.writer.Write(std::move(*answer));
        }
    } catch (const CBadLine& bad) {
        m_WriteError(number, bad.what(), request);
    } catch (const std::exception& failure) {
        // Nothing that goes wrong with one line may stop the host.
        m_WriteError(number, std::string("failed: ") + failure.what(), request);
    }
}

std::optional<Json::Value> CRequestDispatcher::m_Route(Json::Value& request)
{
    // One pass over the line's members rather than a look-up per kind.
    bool named[kKindCount] = {};
    for (auto member = request.begin(); member != request.end(); ++member) {
        const char* end = nullptr;
        const char* begin = member.memberName(&end);
        const std::string_view name(begin, static_cast<std::size_t>(end - begin));  // may hold a NUL
        for (std::size_t i = 0; i < kKindCount; ++i) {
            // Matches are only flagged here. Counting happens below, so that a line naming two
            // kinds can have both names in the error.
            named[i] = named[i] || name == kKinds[i].name;
        }
    }
    const LineKind* chosen = nullptr;
    for (std::size_t i = 0; i < kKindCount; ++i) {
        if (!named[i]) {
            continue;
        }
        const LineKind& kind = kKinds[i];
        if (chosen != nullptr) {
            throw CBadLine(std::string("names both \"") + chosen->name + "\" and \"" + kind.name +
                           "\"; a line is one of " + QuotedNames(kKinds));
        }
        chosen = &kind;
    }
    if (chosen == nullptr) {
        throw CBadLine("names nothing known; a line is one of " + QuotedNames(kKinds));
    }
    return chosen->handle(request, m_host);
}

std::vector<std::string> LineKindNames()
{
    return NamesOf(kKinds);
}

void CRequestDispatcher::m_WriteError(long number, const std::string& text, const Json::Value& request)
{
    // Counted for every error path, including over-long and unparsable lines.
    m_host.nErrorLines.fetch_add(1);
    Json::Value answer(Json::objectValue);
    answer["error"] = text;
    answer["line"] = static_cast<Json::Int64>(number);
    // request is null for an over-long line or one that failed to parse, so it is checked to be an
    // object before its tag is read.
    if (request.isObject() && request.isMember("tag")) {
        answer["tag"] = request["tag"];
    }
    m_host.writer.Write(std::move(answer));
}
