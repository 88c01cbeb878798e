// What Tab offers at the host's prompt: the names that fit where the cursor
// stands in a JSON line. Inside the string value of "call" the call names,
// of "func" (or "launchType") the func names of the line's call, of "host"
// the host operations, of "platform" the platform verbs, of "wait" the waits,
// of "what" the virtual TV's observations; inside a member name the members a
// line or a request takes. Any thread; stateless.
#ifndef VELT_HOST_COMPLETION_H
#define VELT_HOST_COMPLETION_H

#include <string>
#include <vector>

struct Completion {
    std::string strTyped;                 // the part of the name before the cursor
    std::vector<std::string> candidates;  // names that start with it, sorted, no repeats
};

// line: the whole line; cursor: the byte offset of the cursor in it.
Completion CompleteAt(const std::string& line, std::size_t cursor);

// The longest text every candidate starts with.
std::string CommonPrefix(const std::vector<std::string>& candidates);

#endif
