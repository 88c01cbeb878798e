// Splits a byte stream into numbered input lines without ever holding more than
// one line's limit: the rest of an over-long line is read and thrown away.
// One thread (the request thread); no locks.
#ifndef VELT_HOST_LINE_READER_H
#define VELT_HOST_LINE_READER_H

#include <cstddef>
#include <string>

struct InputLine {
    long nNumber = 0;        // 1-based
    std::string strText;     // without the line end
    bool bTooLong = false;   // strText is empty then; the line was skipped
};

class CLineReader {
public:
    CLineReader(int fd, std::size_t maxLineBytes);

    // Next line, or false at the end of the input. A last line without a line
    // end still counts.
    bool Next(InputLine* line);

private:
    std::size_t m_Pending() const { return m_strBuffer.size() - m_nStart; }
    void m_Consume(std::size_t bytes);
    void m_Take(std::size_t length, bool tooLong, InputLine* line);
    bool m_Fill();  // false at the end of the input

    const int m_nFd;
    const std::size_t m_nMaxLineBytes;
    std::string m_strBuffer;
    std::size_t m_nStart = 0;    // where the current line begins in m_strBuffer
    std::size_t m_nScanned = 0;  // bytes after m_nStart known to hold no line end
    long m_nNextNumber = 1;
    bool m_bSkipping = false;    // inside an over-long line already answered
    bool m_bEnd = false;
};

#endif
