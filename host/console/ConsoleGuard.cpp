/*
 * Makes the console's token and decides, request by request, whether to serve it. Admit checks in
 * a fixed order: the Host header against the console's own names, then the token, then, for
 * methods other than GET and HEAD, the Origin and Sec-Fetch-Site headers. The first check that
 * fails picks the refusal message.
 */
#include "ConsoleGuard.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace {

const std::size_t kTokenBytes = 32;

// Fills out with random bytes: getrandom, or /dev/urandom where the kernel lacks it.
bool RandomBytes(unsigned char* out, std::size_t size)
{
    std::size_t got = 0;
    // getrandom may fill fewer bytes than asked, so the loop adds up partial reads and retries on
    // EINTR; any other failure falls back to /dev/urandom.
    while (got < size) {
        const ssize_t n = getrandom(out + got, size - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (got == size) {
        return true;
    }
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Starts again from zero, overwriting whatever getrandom did fill.
    got = 0;
    while (got < size) {
        const ssize_t n = read(fd, out + got, size - got);
        // End of file or an error other than EINTR ends the loop short, and the function then
        // returns false.
        if (n <= 0 && !(n < 0 && errno == EINTR)) {
            break;
        }
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    close(fd);
    return got == size;
}

}  // namespace

bool NewConsoleToken(std::string* token)
{
    unsigned char bytes[kTokenBytes];
    if (!RandomBytes(bytes, sizeof(bytes))) {
        return false;
    }
    static const char kHex[] = "0123456789abcdef";
    token->clear();
    // Each byte becomes two lowercase hex digits, high nibble first: 0x3c gives "3c", so 32 bytes
    // give 64 characters.
    for (unsigned char byte : bytes) {
        token->push_back(kHex[byte >> 4]);
        token->push_back(kHex[byte & 0xf]);
    }
    return true;
}

bool SameSecret(const std::string& given, const std::string& expected)
{
    // A length mismatch starts difference at 1, but the loop still runs over all of expected,
    // reading zeros past the end of given.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char mine = static_cast<unsigned char>(expected[i]);
        const unsigned char theirs = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(mine ^ theirs);
    }
    // An empty expected token admits no one, not even an empty given token.
    return difference == 0 && !expected.empty();
}

CConsoleGuard::CConsoleGuard(std::string token, std::vector<std::string> hosts)
    : m_strToken(std::move(token)), m_stHosts(std::move(hosts))
{
}

ConsoleVerdict CConsoleGuard::Admit(const ConsoleAsk& ask) const
{
    bool ownHost = false;
    for (const std::string& host : m_stHosts) {
        ownHost = ownHost || ask.strHost == host;
    }
    if (!ownHost) {
        return {403, "refused: the Host header does not name this console"};
    }
    if (!SameSecret(ask.strToken, m_strToken)) {
        return {403, "refused: a request needs the console's token (the address velt-host printed at start)"};
    }
    // GET and HEAD need only the Host and token checks above.
    if (ask.strMethod == "GET" || ask.strMethod == "HEAD") {
        return {};
    }
    // Browsers name the page behind every request that acts; tools (curl) name none.
    if (!ask.strOrigin.empty() && !m_IsOwnOrigin(ask.strOrigin)) {
        return {403, "refused: a request from another site's page"};
    }
    // Only "same-origin" and "none" (a request no page started) pass; "same-site" and "cross-site"
    // are refused.
    if (!ask.strFetchSite.empty() && ask.strFetchSite != "same-origin" && ask.strFetchSite != "none") {
        return {403, "refused: a request from another site's page"};
    }
    return {};
}

bool CConsoleGuard::m_IsOwnOrigin(const std::string& origin) const
{
    for (const std::string& host : m_stHosts) {
        if (origin == "http://" + host) {
            return true;
        }
    }
    return false;
}
