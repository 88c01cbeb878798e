#include "VELTJsonText.h"

#include <cstring>
#include <exception>
#include <memory>

namespace {

bool HasComment(const Json::Value& value)
{
    return value.hasComment(Json::commentBefore) || value.hasComment(Json::commentAfterOnSameLine) ||
           value.hasComment(Json::commentAfter);
}

// The compact writer below gives jsoncpp's compact text byte for byte, an order
// of magnitude faster on large values (channel lists run to megabytes and are
// logged whole); what it does not cover (comments, texts holding a NUL) goes
// to jsoncpp.
class CompactWriter {
public:
    explicit CompactWriter(std::string& out) : m_out(out) {}

    // False when the value holds something left to jsoncpp.
    bool Write(const Json::Value& value)
    {
        if (HasComment(value)) {
            return false;
        }
        switch (value.type()) {
        case Json::nullValue:
            m_out += "null";
            return true;
        case Json::intValue:
            m_out += std::to_string(value.asLargestInt());
            return true;
        case Json::uintValue:
            m_out += std::to_string(value.asLargestUInt());
            return true;
        case Json::realValue:
            m_out += Json::valueToString(value.asDouble());
            return true;
        case Json::booleanValue:
            m_out += value.asBool() ? "true" : "false";
            return true;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (!value.getString(&begin, &end)) {
                return true;  // jsoncpp writes nothing either
            }
            return Quoted(begin, end);
        }
        case Json::arrayValue: {
            // Walked in order rather than looked up by index; an array made
            // by assigning past its end has gaps, which read as null.
            m_out += '[';
            Json::ArrayIndex next = 0;
            for (auto it = value.begin(); it != value.end(); ++it) {
                for (; next <= it.index(); ++next) {
                    if (next > 0) {
                        m_out += ',';
                    }
                    if (next < it.index()) {
                        m_out += "null";
                    }
                }
                if (!Write(*it)) {
                    return false;
                }
            }
            m_out += ']';
            return true;
        }
        case Json::objectValue: {
            m_out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) {
                    m_out += ',';
                }
                first = false;
                const char* nameEnd = nullptr;
                const char* name = it.memberName(&nameEnd);
                if (!Quoted(name, nameEnd)) {
                    return false;
                }
                m_out += ':';
                if (!Write(*it)) {
                    return false;
                }
            }
            m_out += '}';
            return true;
        }
        }
        return false;
    }

    // A text as jsoncpp quotes it; false for a text holding a NUL.
    bool Quoted(const char* begin, const char* end)
    {
        bool plain = true;
        for (const char* p = begin; p != end && plain; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            plain = c >= 0x20 && c <= 0x7F && c != '"' && c != '\\';
        }
        if (plain) {
            m_out += '"';
            // By length: the iterator form goes through replace(), twice the work.
            m_out.append(begin, static_cast<size_t>(end - begin));
            m_out += '"';
            return true;
        }
        if (std::memchr(begin, '\0', static_cast<size_t>(end - begin)) != nullptr) {
            return false;
        }
        m_out += Json::valueToQuotedString(std::string(begin, end).c_str());
        return true;
    }

private:
    std::string& m_out;
};

}  // namespace

bool VELTParseJson(const std::string& text, Json::Value& out, bool bKeepPartial)
{
    // One reader per thread: making one costs more than a small parse.
    thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    out = Json::Value();
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &out, nullptr)) {
            return true;
        }
    } catch (const std::exception&) {
        // jsoncpp throws for texts nested beyond its depth limit; outside
        // values (settings, servers) must not end a thread or an entry point.
        out = Json::Value();
        return false;
    }
    if (!bKeepPartial) {
        out = Json::Value();
    }
    return false;
}

std::string VELTOneLineJson(const Json::Value& value)
{
    std::string text;
    if (CompactWriter(text).Write(value)) {
        return text;
    }
    thread_local const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        return b;
    }();
    return Json::writeString(builder, value);
}

std::string VELTStyledJson(const Json::Value& value)
{
    // An object of texts (a reply's headers) by hand; anything else by jsoncpp.
    if (value.type() == Json::objectValue && !value.empty() && !HasComment(value)) {
        std::string text = "{";
        CompactWriter writer(text);
        bool handled = true;
        for (auto it = value.begin(); handled && it != value.end(); ++it) {
            text += it == value.begin() ? "\n\t" : ",\n\t";
            const char* nameEnd = nullptr;
            const char* name = it.memberName(&nameEnd);
            handled = it->type() == Json::stringValue && writer.Quoted(name, nameEnd);
            text += " : ";
            handled = handled && writer.Write(*it);
        }
        if (handled) {
            return text + "\n}\n";
        }
    }
    return value.toStyledString();
}
