/*
 * Formats a log message and hands it to dlog behind a "file: function(line) >" prefix.
 * VELTLogWrite first scans the format. If every conversion is one of %%, %s, %.*s, %d, %ld, %lld,
 * %llu or %zu, FormatSimple writes it by hand; otherwise FormatGeneral goes through vsnprintf.
 * Either way, control characters in argument text become visible escapes, so each message stays on
 * one line. Both paths write into a MessageBuffer, which starts on a stack array and moves to the
 * heap when outgrown.
 */
#include "VELTLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Sizes both the MessageBuffer's stack array and FormatGeneral's first vsnprintf attempt.
const size_t kStackBytes = 2048;

bool IsControl(unsigned char c)
{
    // Bytes at 0x80 and above pass through unchanged, so multibyte UTF-8 text survives escaping.
    return c < 0x20 || c == 0x7f;
}

// Grows as needed; the stack for the common short message.
class MessageBuffer {
public:
    void Put(const char* text, size_t n)
    {
        Reserve(n);
        std::memcpy(m_pData + m_nLen, text, n);
        m_nLen += n;
    }

    // Text from outside: each control character becomes a visible escape.
    void PutEscaped(const char* text, size_t n)
    {
        size_t from = 0;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (!IsControl(c)) {
                continue;
            }
            // The plain run before the control byte is flushed first; for example "a", 0x01, "b"
            // becomes a\x01b.
            Put(text + from, i - from);
            char escape[5];
            const char* named = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : nullptr;
            if (named != nullptr) {
                Put(named, 2);
            } else {
                // Four characters plus the terminating NUL fit the five-byte array; byte 0x1b
                // becomes \x1b.
                std::snprintf(escape, sizeof(escape), "\\x%02x", c);
                Put(escape, 4);
            }
            from = i + 1;
        }
        // Whatever follows the last control byte, or the whole text when there was none.
        Put(text + from, n - from);
    }

    const char* Terminated()
    {
        // The NUL is not counted in m_nLen, so a later Put overwrites it.
        Reserve(1);
        m_pData[m_nLen] = '\0';
        return m_pData;
    }

private:
    void Reserve(size_t n)
    {
        if (m_nLen + n <= m_nCap) {
            return;
        }
        // Capacity doubles until the need fits: length 2040 needing 3000 more goes 4096, then
        // 8192. Only m_nLen bytes are copied, and assigning m_heap frees any earlier heap block.
        size_t cap = m_nCap * 2;
        while (cap < m_nLen + n) {
            cap *= 2;
        }
        std::unique_ptr<char[]> bigger(new char[cap]);
        std::memcpy(bigger.get(), m_pData, m_nLen);
        m_heap = std::move(bigger);
        m_pData = m_heap.get();
        m_nCap = cap;
    }

    char m_stack[kStackBytes];
    std::unique_ptr<char[]> m_heap;
    char* m_pData = m_stack;
    size_t m_nCap = kStackBytes;
    size_t m_nLen = 0;
};

// The conversions the library's messages use, written by hand: vsnprintf
// costs more than the rest of a line.
enum class Conversion { Percent, Text, TextPrecision, Int, Long, LongLong, UnsignedLongLong, Size, Other };

// The conversion at percent and its length.
Conversion ConversionAt(const char* percent, size_t* len)
{
    // len counts the percent sign too, so the caller resumes right after the conversion.
    const char* p = percent + 1;
    *len = 2;
    switch (p[0]) {
    case '%':
        return Conversion::Percent;
    case 's':
        return Conversion::Text;
    case 'd':
        return Conversion::Int;
    case 'z':
        if (p[1] == 'u') {
            *len = 3;
            return Conversion::Size;
        }
        break;
    case 'l':
        if (p[1] == 'd') {
            *len = 3;
            return Conversion::Long;
        }
        if (p[1] == 'l' && (p[2] == 'd' || p[2] == 'u')) {
            *len = 4;
            return p[2] == 'd' ? Conversion::LongLong : Conversion::UnsignedLongLong;
        }
        break;
    case '.':
        if (p[1] == '*' && p[2] == 's') {
            *len = 4;
            return Conversion::TextPrecision;
        }
        break;
    default:
        break;
    }
    *len = 1;
    return Conversion::Other;
}

// True when every conversion of fmt is one written by hand (almost all are).
bool OnlySimpleConversions(const char* fmt)
{
    size_t len = 0;
    // Resuming at p + len skips the conversion just read, so in "100%% %s" the second '%' of "%%"
    // is not taken as a new conversion.
    for (const char* p = std::strchr(fmt, '%'); p != nullptr; p = std::strchr(p + len, '%')) {
        if (ConversionAt(p, &len) == Conversion::Other) {
            return false;
        }
    }
    return true;
}

void PutUnsigned(MessageBuffer& out, unsigned long long value, bool bNegative)
{
    // Twenty-four bytes hold the 20 digits of the largest unsigned long long plus a sign.
    char digits[24];
    char* end = digits + sizeof(digits);
    char* first = end;
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (bNegative) {
        *--first = '-';
    }
    out.Put(first, static_cast<size_t>(end - first));
}

void PutSigned(MessageBuffer& out, long long value)
{
    // Negating in unsigned arithmetic keeps the most negative long long from overflowing; -5
    // becomes magnitude 5 with a minus sign.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    PutUnsigned(out, magnitude, value < 0);
}

void PutText(MessageBuffer& out, const char* text, int nPrecision)
{
    // A null text is printed as "(null)" instead of being read.
    text = text != nullptr ? text : "(null)";
    // A precision reads no further than it allows: the text need not end there.
    const size_t n = nPrecision < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(nPrecision));
    out.PutEscaped(text, n);
}

void FormatSimple(MessageBuffer& out, const char* fmt, va_list ap)
{
    const char* p = fmt;
    size_t len = 0;
    for (const char* percent = std::strchr(p, '%'); percent != nullptr; percent = std::strchr(p, '%')) {
        out.Put(p, static_cast<size_t>(percent - p));
        switch (ConversionAt(percent, &len)) {
        case Conversion::Text:
            PutText(out, va_arg(ap, const char*), -1);
            break;
        case Conversion::TextPrecision: {
            // The precision argument comes before the text, as printf takes it; a negative one
            // reads the whole text.
            const int nPrecision = va_arg(ap, int);
            PutText(out, va_arg(ap, const char*), nPrecision);
            break;
        }
        case Conversion::Int:
            PutSigned(out, va_arg(ap, int));
            break;
        case Conversion::Long:
            PutSigned(out, va_arg(ap, long));
            break;
        case Conversion::LongLong:
            PutSigned(out, va_arg(ap, long long));
            break;
        case Conversion::UnsignedLongLong:
            PutUnsigned(out, va_arg(ap, unsigned long long), false);
            break;
        case Conversion::Size:
            PutUnsigned(out, va_arg(ap, size_t), false);
            break;
        case Conversion::Percent:
        case Conversion::Other:  // not reached: such formats go to FormatGeneral
            out.Put("%", 1);
            break;
        }
        p = percent + len;
    }
    // Copies the text after the last conversion, or the whole format when it has none.
    out.Put(p, std::strlen(p));
}

// Other conversions: vsnprintf, then the whole message escaped. The formats
// themselves hold no control characters, so only argument text is touched.
void FormatGeneral(MessageBuffer& out, const char* fmt, va_list ap)
{
    char stack[kStackBytes];
    va_list again;
    // The first vsnprintf consumes ap, so the copy is needed for a second pass when the message
    // outgrows the stack array.
    va_copy(again, ap);
    const int n = std::vsnprintf(stack, sizeof(stack), fmt, ap);
    // On an encoding error the message is left empty and the copy is still released.
    if (n < 0) {
        va_end(again);
        return;
    }
    // n excludes the terminating NUL, so a message of up to 2047 characters fits the first pass.
    if (static_cast<size_t>(n) < sizeof(stack)) {
        out.PutEscaped(stack, static_cast<size_t>(n));
    } else {
        std::unique_ptr<char[]> heap(new char[static_cast<size_t>(n) + 1]);
        std::vsnprintf(heap.get(), static_cast<size_t>(n) + 1, fmt, again);
        out.PutEscaped(heap.get(), static_cast<size_t>(n));
    }
    va_end(again);
}

}  // namespace

int VELTLogWrite(int prio, const char* file, const char* function, int line, const char* fmt, ...)
{
    MessageBuffer message;
    va_list ap;
    va_start(ap, fmt);
    // The format is scanned once before any argument is read; a single conversion outside the
    // hand-written set sends the whole message through vsnprintf.
    if (OnlySimpleConversions(fmt)) {
        FormatSimple(message, fmt, ap);
    } else {
        FormatGeneral(message, fmt, ap);
    }
    va_end(ap);
    // The message is passed as a %s argument, so a '%' inside it is never taken for a conversion
    // by dlog; dlog's result is returned.
    return __dlog_print(LOG_ID_MAIN, prio, VELT_LOG_TAG, "%s: %s(%d) > %s\n", file, function, line,
                        message.Terminated());
}
