#include "ConsoleAddress.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

bool ParsePort(const std::string& text, int* port)
{
    // Five digits at most keeps stoi far from overflow; a sign or space is refused, and "70000"
    // passes this check only to fail the 65535 bound.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *port = std::stoi(text);
    return *port <= 65535;
}

// 127.0.0.0/8 or ::1.
bool IsLoopback(const std::string& ip)
{
    in_addr v4{};
    if (inet_pton(AF_INET, ip.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, ip.c_str(), &v6) == 1) {
        return std::memcmp(&v6, &in6addr_loopback, sizeof(v6)) == 0;
    }
    return false;
}

}  // namespace

bool ParseConsoleAddress(const std::string& text, ConsoleAddress* address, std::string* error)
{
    std::string ip = "127.0.0.1";
    std::string port = text;
    // Splitting at the last colon turns "[::1]:8080" into "[::1]" and "8080", while an unbracketed
    // "::1:8080" leaves a colon in ip and is refused below.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        ip = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (ip.size() >= 2 && ip.front() == '[' && ip.back() == ']') {
            ip = ip.substr(1, ip.size() - 2);
        } else if (ip.find(':') != std::string::npos) {
            *error = "option --console takes [ADDRESS:]PORT; an IPv6 address goes in brackets ([::1]:8080)";
            return false;
        }
        if (ip == "localhost") {
            ip = "127.0.0.1";
        }
    }
    if (!ParsePort(port, &address->nPort)) {
        *error = "option --console takes [ADDRESS:]PORT with PORT from 0 to 65535, not " + text;
        return false;
    }
    if (!IsLoopback(ip)) {
        *error = "option --console listens on the loopback interface only (127.0.0.1, [::1]), not on " + ip +
                 ": the console acts for whoever reaches it. From another machine, forward a port "
                 "(ssh -L 8080:127.0.0.1:8080 THIS-MACHINE)";
        return false;
    }
    address->strIp = ip;
    return true;
}

std::string ConsoleHostPort(const ConsoleAddress& address)
{
    // Only an IPv6 address contains a colon, and it needs brackets so that its colons are not read
    // as the port's.
    const bool ipv6 = address.strIp.find(':') != std::string::npos;
    return (ipv6 ? "[" + address.strIp + "]" : address.strIp) + ":" + std::to_string(address.nPort);
}

std::vector<std::string> ConsoleHostNames(const ConsoleAddress& address)
{
    // For ::1 on 8080 this gives "[::1]:8080" and "localhost:8080".
    return {ConsoleHostPort(address), "localhost:" + std::to_string(address.nPort)};
}
