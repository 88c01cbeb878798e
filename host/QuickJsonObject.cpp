/*
 * A hand-written recursive-descent reader for the common shape of input lines. It walks the text
 * once with a pointer pair and builds the Json::Value directly. Root expects one object with only
 * whitespace around it. m_Value dispatches on the first character to object, array, string,
 * literal or integer, and objects and arrays recurse back through m_Value with a depth counter.
 * Any step that meets something outside the shape returns false, which unwinds the whole parse so
 * the caller falls back to the strict reader; no error text is produced here.
 */
#include "QuickJsonObject.h"

namespace {

// Deeper lines are rare; the strict reader keeps its own limit for them.
constexpr int kMaxDepth = 32;
// Up to 18 digits always fit a 64-bit integer, which is what the strict
// reader makes of them too.
constexpr int kMaxDigits = 18;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Each step returns false as soon as the text leaves the common shape.
class CQuickReader {
public:
    explicit CQuickReader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    bool Root(Json::Value* out)
    {
        m_SkipSpaces();
        // Root counts as depth 1, so 32 nested containers are accepted and the 33rd level's
        // m_Object or m_Array returns false.
        if (m_p == m_end || *m_p != '{' || !m_Object(out, 1)) {
            return false;
        }
        m_SkipSpaces();
        return m_p == m_end;
    }

private:
    // The strict reader's spaces.
    void m_SkipSpaces()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n')) {
            ++m_p;
        }
    }

    bool m_Take(char c)
    {
        m_SkipSpaces();
        if (m_p == m_end || *m_p != c) {
            return false;
        }
        ++m_p;
        return true;
    }

    // At the opening quote. Escapes, control characters and bytes beyond
    // ASCII are left to the strict reader.
    bool m_String(const char** begin, const char** end)
    {
        // Skips the opening quote. begin and end point into the caller's text, so the value is
        // built from them only once the closing quote is found.
        const char* start = ++m_p;
        for (; m_p != m_end; ++m_p) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                *begin = start;
                *end = m_p++;
                return true;
            }
            // A backslash, a control byte or any byte from 0x7f upward makes the quick path give
            // up rather than decode it.
            if (c < 0x20 || c >= 0x7f || c == '\\') {
                return false;
            }
        }
        return false;
    }

    bool m_Literal(std::string_view word, Json::Value value, Json::Value* out)
    {
        // The whole word must be present, so a truncated "nul" at the end of the text fails. A
        // word followed by letters, as in "trueX", fails later because the enclosing object or
        // array finds neither a comma nor a closer.
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word) {
            return false;
        }
        m_p += word.size();
        *out = std::move(value);
        return true;
    }

    // Integers only; a fraction, an exponent, a leading zero or a long
    // number is the strict reader's.
    bool m_Integer(Json::Value* out)
    {
        const bool negative = *m_p == '-';
        if (negative) {
            ++m_p;
        }
        const char* digits = m_p;
        // A zero followed by another digit is a leading zero, which JSON forbids. "0" and "-0"
        // pass, and so does "-0" read as plain 0. A lone "-" fails here.
        if (m_p == m_end || !IsDigit(*m_p) || (*m_p == '0' && m_p + 1 != m_end && IsDigit(m_p[1]))) {
            return false;
        }
        Json::Int64 value = 0;
        for (; m_p != m_end && IsDigit(*m_p); ++m_p) {
            // This fails on reaching a 19th digit, so at most 18 digits are read
            // (999999999999999999 at most) and value * 10 cannot overflow a 64-bit integer.
            if (m_p - digits == kMaxDigits) {
                return false;
            }
            value = value * 10 + (*m_p - '0');
        }
        // Only a fraction or an exponent right after the digits is refused here. Any other
        // trailing character is judged by the enclosing object or array.
        if (m_p != m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E')) {
            return false;
        }
        *out = Json::Value(negative ? -value : value);
        return true;
    }

    bool m_Value(Json::Value* out, int depth)
    {
        m_SkipSpaces();
        if (m_p == m_end) {
            return false;
        }
        switch (*m_p) {
        case '{':
            return m_Object(out, depth + 1);
        case '[':
            return m_Array(out, depth + 1);
        case '"': {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (!m_String(&begin, &end)) {
                return false;
            }
            *out = Json::Value(begin, end);
            return true;
        }
        case 't':
            return m_Literal("true", Json::Value(true), out);
        case 'f':
            return m_Literal("false", Json::Value(false), out);
        case 'n':
            return m_Literal("null", Json::Value(), out);
        default:
            // Anything else, such as a stray letter or a closer where a value should be, fails
            // here. This is also how a trailing comma in an array is refused.
            return (*m_p == '-' || IsDigit(*m_p)) && m_Integer(out);
        }
    }

    // At the opening brace.
    bool m_Object(Json::Value* out, int depth)
    {
        if (depth > kMaxDepth) {
            return false;
        }
        ++m_p;
        *out = Json::Value(Json::objectValue);
        m_SkipSpaces();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            m_SkipSpaces();
            const char* begin = nullptr;
            const char* end = nullptr;
            if (m_p == m_end || *m_p != '"' || !m_String(&begin, &end) || !m_Take(':')) {
                return false;
            }
            // demand creates the member if it is absent, so an unchanged size means the name was
            // already present. That is a duplicate, and the quick path leaves it to the strict
            // reader.
            const Json::ArrayIndex before = out->size();
            Json::Value* member = out->demand(begin, end);
            // A repeated member is an error the strict reader names.
            if (out->size() == before || !m_Value(member, depth)) {
                return false;
            }
            m_SkipSpaces();
            if (m_p == m_end) {
                return false;
            }
            // Consumes the character after the value: a closing brace ends the object and a comma
            // starts the next member. A trailing comma before } fails on the next pass, because a
            // key must start with a quote.
            if (*m_p++ == '}') {
                return true;
            }
            if (m_p[-1] != ',') {
                return false;
            }
        }
    }

    // At the opening bracket.
    bool m_Array(Json::Value* out, int depth)
    {
        if (depth > kMaxDepth) {
            return false;
        }
        ++m_p;
        *out = Json::Value(Json::arrayValue);
        m_SkipSpaces();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            // Each element is appended as null and then filled in place. A failed element leaves
            // the array partial, which does not matter because the caller discards the whole
            // result.
            if (!m_Value(&out->append(Json::Value()), depth)) {
                return false;
            }
            m_SkipSpaces();
            if (m_p == m_end) {
                return false;
            }
            if (*m_p++ == ']') {
                return true;
            }
            if (m_p[-1] != ',') {
                return false;
            }
        }
    }

    // The read position only moves forward and never passes m_end.
    const char* m_p;
    const char* const m_end;
};

}  // namespace

bool QuickParseObject(std::string_view text, Json::Value* out)
{
    // A fresh reader per call, so nothing is kept between lines and any thread may call this.
    return CQuickReader(text).Root(out);
}
