#include "LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
const std::size_t kReadChunk = 64 * 1024;
}

CLineReader::CLineReader(int fd, std::size_t maxLineBytes) : m_nFd(fd), m_nMaxLineBytes(maxLineBytes) {}

bool CLineReader::Next(InputLine* line)
{
    for (;;) {
        const char* start = m_strBuffer.data() + m_nStart;
        const void* found = std::memchr(start + m_nScanned, '\n', m_Pending() - m_nScanned);
        if (found != nullptr) {
            const std::size_t length = static_cast<const char*>(found) - start;
            if (m_bSkipping) {
                // Its error was answered when it outgrew the limit.
                m_bSkipping = false;
                ++m_nNextNumber;
                m_Consume(length + 1);
                continue;
            }
            m_Take(length, length > m_nMaxLineBytes, line);
            m_Consume(1);
            ++m_nNextNumber;
            return true;
        }
        m_nScanned = m_Pending();
        if (m_bSkipping) {
            m_Consume(m_Pending());
        } else if (m_Pending() > m_nMaxLineBytes) {
            // Answer now rather than at the line's end, which may never come.
            // The number stays: the line goes on until its line end.
            m_Take(m_Pending(), true, line);
            m_bSkipping = true;
            return true;
        }
        if (!m_Fill()) {
            if (m_Pending() == 0) {
                return false;
            }
            m_Take(m_Pending(), false, line);
            ++m_nNextNumber;
            return true;
        }
    }
}

void CLineReader::m_Take(std::size_t length, bool tooLong, InputLine* line)
{
    line->nNumber = m_nNextNumber;
    line->bTooLong = tooLong;
    line->strText.clear();
    if (!tooLong) {
        line->strText.assign(m_strBuffer, m_nStart, length);
        if (!line->strText.empty() && line->strText.back() == '\r') {
            line->strText.pop_back();
        }
    }
    m_Consume(length);
}

void CLineReader::m_Consume(std::size_t bytes)
{
    m_nStart += bytes;
    m_nScanned = 0;
}

bool CLineReader::m_Fill()
{
    if (m_bEnd) {
        return false;
    }
    // Lines already taken are dropped only here, so each byte moves at most once per read.
    m_strBuffer.erase(0, m_nStart);
    m_nStart = 0;
    const std::size_t used = m_strBuffer.size();
    m_strBuffer.resize(used + kReadChunk);
    ssize_t got;
    do {
        got = ::read(m_nFd, &m_strBuffer[used], kReadChunk);
    } while (got < 0 && errno == EINTR);
    m_strBuffer.resize(used + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got <= 0) {
        m_bEnd = true;  // a read error ends the input like its end does
        return false;
    }
    return true;
}
