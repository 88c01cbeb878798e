/*
 * Keeps bounded rings of JSON items and cuts text and JSON to byte limits for the console's pages.
 * ClipJson measures a value by the compact text from CompactJson, and when that text is too long
 * it cuts it with ClipText.
 */
#include "ConsoleRecords.h"

void CConsoleRing::Add(Json::Value item)
{
    m_stItems.push_back(std::move(item));
    // Adding past m_nMax drops the oldest items, so with max 3 a fourth Add removes the first
    // item; a max of 0 keeps nothing.
    while (m_stItems.size() > m_nMax) {
        m_stItems.pop_front();
    }
}

Json::Value CConsoleRing::ToJson() const
{
    Json::Value items(Json::arrayValue);
    for (const Json::Value& item : m_stItems) {
        items.append(item);
    }
    return items;
}

std::string ClipText(const std::string& text, std::size_t max)
{
    if (text.size() <= max) {
        return text;
    }
    // For max 4 and text "abc" followed by a two-byte character, text[4] is that character's
    // second byte, so end steps back to 3 and "abc" is returned.
    std::size_t end = max;
    // Back off continuation bytes (10xxxxxx) to the start of their character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string CompactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

Json::Value ClipJson(const Json::Value& value, std::size_t max)
{
    const std::string text = CompactJson(value);
    if (text.size() <= max) {
        return value;
    }
    Json::Value clipped(Json::objectValue);
    clipped["clipped"] = ClipText(text, max);
    clipped["bytes"] = static_cast<Json::UInt64>(text.size());
    return clipped;
}

std::vector<Json::Value> ArrayItems(const Json::Value& array)
{
    std::vector<Json::Value> items;
    if (array.isArray()) {
        for (const Json::Value& item : array) {
            items.push_back(item);
        }
    }
    return items;
}
