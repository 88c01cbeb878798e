// Lookup in the host's name tables (calls, operations, verbs, waits): arrays of
// entries whose first member is the name. Any thread; the tables are constant.
#ifndef VELT_HOST_NAMED_TABLE_H
#define VELT_HOST_NAMED_TABLE_H

#include <cstddef>
#include <string>
#include <vector>

#include "LineMembers.h"

// "\"a\", \"b\", \"c\"", for error texts.
inline std::string QuotedNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "\"" : ", \"") + name + "\"";
    }
    return text;
}

template <class Entry, std::size_t N>
std::vector<std::string> NamesOf(const Entry (&table)[N])
{
    std::vector<std::string> names;
    for (const Entry& entry : table) {
        names.push_back(entry.name);
    }
    return names;
}

template <class Entry, std::size_t N>
std::string QuotedNames(const Entry (&table)[N])
{
    return QuotedNames(NamesOf(table));
}

// The entry with that name; an unknown name throws CBadLine, naming it and the
// known ones: unknown platform verb "x"; known: "merge", ...
template <class Entry, std::size_t N>
const Entry& RequireByName(const Entry (&table)[N], const std::string& name, const char* what)
{
    for (const Entry& entry : table) {
        if (name == entry.name) {
            return entry;
        }
    }
    throw CBadLine(std::string("unknown ") + what + " \"" + name + "\"; known: " + QuotedNames(table));
}

#endif
