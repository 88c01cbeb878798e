// The reference client: libcurl's multi-socket interface on a libevent loop,
// on the calling thread, with no logging and no JSON. What the engine would
// cost with nothing of its own.
#ifndef VELT_BENCH_MINIMAL_CURL_CLIENT_H
#define VELT_BENCH_MINIMAL_CURL_CLIENT_H

#include <string>

// Called on the client's thread when a transfer starts and when it completes:
// where a client of one's own would write its log lines.
struct CurlClientHooks {
    void (*onStart)(void* context) = nullptr;
    void (*onDone)(void* context) = nullptr;
    void* context = nullptr;
};

// GETs url count times with at most inFlight transfers at once; answers the
// number of transfers that completed with HTTP 200.
long RunMinimalCurlClient(const std::string& url, long count, int inFlight, const CurlClientHooks& hooks = {});

#endif
