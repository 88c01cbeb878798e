/*
 * Keeps a map from placeholder name to current value under one mutex, and expands a text by
 * replacing each stored name in turn on a copy. Storing an empty value erases the entry, so an
 * unset placeholder is left in the text as written. EmuHasPlaceholder checks against the fixed
 * kPlaceholders list without the lock, so it answers for set and unset names alike.
 */
#include "EmuPlaceholderText.h"

#include <map>
#include <mutex>

namespace veltemu {

const char kEmuContentServerPlaceholder[] = "{content_server}";

namespace {

const char* const kPlaceholders[] = {kEmuContentServerPlaceholder};

struct Values {
    std::mutex mutex;
    std::map<std::string, std::string> byName;
};

Values& TheValues()
{
    static auto* values = new Values();  // never destroyed
    return *values;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted value, so a value that itself contains the placeholder
    // is not expanded again and the loop ends.
    for (std::size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size())) {
        text->replace(at, from.size(), to);
    }
}

}  // namespace

bool EmuHasPlaceholder(const std::string& text)
{
    for (const char* name : kPlaceholders) {
        if (text.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string EmuExpandPlaceholders(const std::string& text)
{
    std::string expanded = text;
    Values& values = TheValues();
    std::lock_guard<std::mutex> lock(values.mutex);
    for (const auto& entry : values.byName) {
        ReplaceAll(&expanded, entry.first, entry.second);
    }
    return expanded;
}

void EmuStorePlaceholderValue(const char* name, const std::string& value)
{
    Values& values = TheValues();
    std::lock_guard<std::mutex> lock(values.mutex);
    if (value.empty()) {
        values.byName.erase(name);
    } else {
        values.byName[name] = value;
    }
}

}  // namespace veltemu
