// Where the console listens: the [ADDRESS:]PORT of --console. Loopback only:
// the console can do whatever standard input can, so it never listens where
// another machine could reach it. Any thread; stateless.
#ifndef VELT_HOST_CONSOLE_ADDRESS_H
#define VELT_HOST_CONSOLE_ADDRESS_H

#include <string>
#include <vector>

struct ConsoleAddress {
    std::string strIp = "127.0.0.1";  // an IPv4 or IPv6 loopback address
    int nPort = 0;                     // 0: a free port, chosen when the console starts
};

// "8080", "127.0.0.1:8080", "localhost:8080", "[::1]:8080". False with *error
// for anything else, and for an address that is not loopback.
bool ParseConsoleAddress(const std::string& text, ConsoleAddress* address, std::string* error);

// "127.0.0.1:8080" or "[::1]:8080": the address in URLs.
std::string ConsoleHostPort(const ConsoleAddress& address);
// The Host header values a browser sends to this console: the address
// itself and "localhost:PORT".
std::vector<std::string> ConsoleHostNames(const ConsoleAddress& address);

#endif
