// Who may use the console. Every request carries the token the host printed at
// start (the token query parameter or the X-Velt-Token header), names the
// console itself in its Host header (a page on another name that resolves to
// 127.0.0.1 is refused: DNS rebinding), and a request that acts (POST) comes
// from the console's own page or from no page at all (Origin, Sec-Fetch-Site).
// Any thread; constant after construction.
#ifndef VELT_HOST_CONSOLE_GUARD_H
#define VELT_HOST_CONSOLE_GUARD_H

#include <string>
#include <vector>

// A fresh token: 32 bytes from the kernel's random source, as 64 hex digits.
// False when no random bytes could be had.
bool NewConsoleToken(std::string* token);

// The request's parts the guard looks at; absent headers are empty.
struct ConsoleAsk {
    std::string strMethod;
    std::string strHost;
    std::string strOrigin;
    std::string strFetchSite;
    std::string strToken;
};

struct ConsoleVerdict {
    int nStatus = 0;  // 0: admitted; otherwise the status to refuse with
    std::string strWhy;
};

class CConsoleGuard {
public:
    // hosts: the Host header values of this console ("127.0.0.1:8080", ...).
    CConsoleGuard(std::string token, std::vector<std::string> hosts);

    ConsoleVerdict Admit(const ConsoleAsk& ask) const;
    const std::string& Token() const { return m_strToken; }

private:
    bool m_IsOwnOrigin(const std::string& origin) const;

    const std::string m_strToken;
    const std::vector<std::string> m_stHosts;
};

// Compares in time that depends on the length of expected only, so that a
// guesser learns nothing from how long a refusal takes.
bool SameSecret(const std::string& given, const std::string& expected);

#endif
