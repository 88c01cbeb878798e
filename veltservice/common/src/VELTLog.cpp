#include "VELTLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const size_t kStackBytes = 2048;

bool IsControl(unsigned char c)
{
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
            Put(text + from, i - from);
            char escape[5];
            const char* named = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : nullptr;
            if (named != nullptr) {
                Put(named, 2);
            } else {
                std::snprintf(escape, sizeof(escape), "\\x%02x", c);
                Put(escape, 4);
            }
            from = i + 1;
        }
        Put(text + from, n - from);
    }

    const char* Terminated()
    {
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

// True when every conversion of fmt is %s, %d or %%: almost all messages are,
// and these are written by hand in one pass.
bool OnlySimpleConversions(const char* fmt)
{
    for (const char* p = std::strchr(fmt, '%'); p != nullptr; p = std::strchr(p + 2, '%')) {
        if (p[1] != 's' && p[1] != 'd' && p[1] != '%') {
            return false;
        }
    }
    return true;
}

void FormatSimple(MessageBuffer& out, const char* fmt, va_list ap)
{
    const char* p = fmt;
    for (const char* percent = std::strchr(p, '%'); percent != nullptr; percent = std::strchr(p, '%')) {
        out.Put(p, static_cast<size_t>(percent - p));
        if (percent[1] == 's') {
            const char* text = va_arg(ap, const char*);
            text = text != nullptr ? text : "(null)";
            out.PutEscaped(text, std::strlen(text));
        } else if (percent[1] == 'd') {
            char digits[16];
            const int n = std::snprintf(digits, sizeof(digits), "%d", va_arg(ap, int));
            out.Put(digits, static_cast<size_t>(n));
        } else {
            out.Put("%", 1);
        }
        p = percent + 2;
    }
    out.Put(p, std::strlen(p));
}

// Other conversions: vsnprintf, then the whole message escaped. The formats
// themselves hold no control characters, so only argument text is touched.
void FormatGeneral(MessageBuffer& out, const char* fmt, va_list ap)
{
    char stack[kStackBytes];
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(stack, sizeof(stack), fmt, ap);
    if (n < 0) {
        va_end(again);
        return;
    }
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
    if (OnlySimpleConversions(fmt)) {
        FormatSimple(message, fmt, ap);
    } else {
        FormatGeneral(message, fmt, ap);
    }
    va_end(ap);
    return __dlog_print(LOG_ID_MAIN, prio, VELT_LOG_TAG, "%s: %s(%d) > %s\n", file, function, line,
                        message.Terminated());
}
