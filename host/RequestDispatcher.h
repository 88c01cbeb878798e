// Turns each input line into its answer: parses it, routes it by the member that
// names its kind ("call", "host", "platform", "wait", "say") and writes the
// answer, or {"error": TEXT, "line": N} for a line it cannot act on.
// Request thread only; no locks of its own. With a worker pool, "call" lines
// are answered on the pool's workers (in any order), everything else in order.
#ifndef VELT_HOST_REQUEST_DISPATCHER_H
#define VELT_HOST_REQUEST_DISPATCHER_H

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "HostRuntime.h"
#include "LineReader.h"

// jsoncpp's reader as the host reads lines: strictly (no comments, no
// trailing text, no duplicate members), any root. The caller owns it.
Json::CharReader* NewStrictLineReader();

// Reads the text of one line as a JSON object, strictly; the common shape
// without jsoncpp's reader (QuickJsonObject.h). Throws CBadLine naming what is
// wrong: "not JSON: ...", "not a JSON object but an array". One thread at a
// time.
class CLineParser {
public:
    CLineParser();
    Json::Value Parse(const std::string& text) const;

private:
    std::unique_ptr<Json::CharReader> m_pReader;
};

class CRequestDispatcher {
public:
    explicit CRequestDispatcher(HostRuntime& host);

    void Handle(const InputLine& line);

private:
    std::optional<Json::Value> m_Route(Json::Value& request);
    // Routes a parsed line and writes its answer or error line; any thread.
    // The line is the handler's to take members from.
    void m_Answer(long number, Json::Value& request);
    void m_WriteError(long number, const std::string& text, const Json::Value& request);

    HostRuntime& m_host;
    CLineParser m_parser;
};

// "call", "host", "platform", "wait", "say": the members that name a line's kind.
std::vector<std::string> LineKindNames();

// Lines longer than this are answered with an error and skipped.
extern const std::size_t kMaxLineBytes;

#endif
