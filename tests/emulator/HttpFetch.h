// A blocking HTTP client for emulator tests (libcurl easy), loopback only.
#ifndef VELT_TESTS_EMULATOR_HTTP_FETCH_H
#define VELT_TESTS_EMULATOR_HTTP_FETCH_H

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace velttest {

struct FetchOptions {
    std::string method = "GET";
    std::string body;                  // sent for POST and PUT
    std::vector<std::string> headers;  // whole header lines, in order
    long timeoutMs = 20000;
    bool hangUpOnBody = false;         // the client gives up at the first piece of body
};

struct FetchResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string headers;  // the received header block as text
    std::string body;
};

using CurlHandle = std::unique_ptr<CURL, void (*)(CURL*)>;
CurlHandle NewCurl();

// On the given handle, so that a second fetch may reuse its connection.
FetchResult Fetch(CURL* curl, const std::string& url, const FetchOptions& options = {});
// On a handle of its own: always a new connection.
FetchResult Fetch(const std::string& url, const FetchOptions& options = {});

}  // namespace velttest

#endif
