// The bounded records the console keeps for its pages, and how it tells what a
// recording of the TV gained since the last look. Not locked: the console's
// loop thread owns them.
#ifndef VELT_HOST_CONSOLE_RECORDS_H
#define VELT_HOST_CONSOLE_RECORDS_H

#include <json/json.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// The most recent max items, oldest first.
class CConsoleRing {
public:
    explicit CConsoleRing(std::size_t max) : m_nMax(max) {}
    void Add(Json::Value item);
    Json::Value ToJson() const;
    std::size_t Size() const { return m_stItems.size(); }

private:
    const std::size_t m_nMax;
    std::deque<Json::Value> m_stItems;
};

// A recording of the TV keeps its most recent calls: since the last look it may
// have lost some of its oldest and gained new ones (or been cleared by a reset).
// Answers where the new ones begin in now: after the longest end of before
// that now starts with.
template <class T>
std::size_t FirstNewItem(const std::vector<T>& before, const std::vector<T>& now)
{
    for (std::size_t start = 0; start < before.size(); ++start) {
        const std::size_t overlap = before.size() - start;
        if (overlap > now.size() || !(before[start] == now[0])) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 1; i < overlap && same; ++i) {
            same = before[start + i] == now[i];
        }
        if (same) {
            return overlap;
        }
    }
    return 0;
}

// text cut to at most max bytes, never inside a UTF-8 character.
std::string ClipText(const std::string& text, std::size_t max);
// value itself when its compact JSON text fits in max bytes; otherwise
// {"clipped": the first max bytes of that text, "bytes": its whole size}.
Json::Value ClipJson(const Json::Value& value, std::size_t max);
// The elements of a JSON array.
std::vector<Json::Value> ArrayItems(const Json::Value& array);
std::string CompactJson(const Json::Value& value);

#endif
