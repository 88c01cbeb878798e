/*
 * Performs one blocking HTTP request with libcurl's easy interface and gathers the result code,
 * the status, the raw header text and the body into a FetchResult. The overload that takes a
 * handle lets the caller reuse it, and with it a kept-alive connection; the overload that takes
 * only a URL makes and frees a fresh handle for each call. Header lines go into a curl_slist that
 * lives only for the duration of the call.
 */
#include "HttpFetch.h"

namespace velttest {
namespace {

// Serves as both the body and the header callback; returning the full size * count tells curl that
// every byte was taken.
size_t Append(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Returning 0 makes curl abort at the first piece of body with CURLE_WRITE_ERROR.
size_t HangUp(char*, size_t, size_t, void*) { return 0; }

}  // namespace

CurlHandle NewCurl() { return CurlHandle(curl_easy_init(), curl_easy_cleanup); }

FetchResult Fetch(CURL* curl, const std::string& url, const FetchOptions& options)
{
    FetchResult result;
    curl_slist* headers = nullptr;
    for (const std::string& line : options.headers) {
        headers = curl_slist_append(headers, line.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (options.method == "POST" || options.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    // Sets the verb sent on the wire, so methods such as DELETE work, while POSTFIELDS or HTTPGET
    // decide whether a body is sent.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, options.method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // An empty proxy turns off any proxy taken from the environment, so loopback requests go
    // straight to the server.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Keeps curl from using signals for its timeouts, which matters when fetches run on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A request that outlasts timeoutMs ends with CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, options.hangUpOnBody ? HangUp : Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    result.code = curl_easy_perform(curl);
    // The status stays 0 when no reply was received.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // Cleared before the list is freed, so a reused handle does not keep pointing at freed header
    // lines.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return result;
}

FetchResult Fetch(const std::string& url, const FetchOptions& options)
{
    CurlHandle curl = NewCurl();
    return Fetch(curl.get(), url, options);
}

}  // namespace velttest
