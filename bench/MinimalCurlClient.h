// The reference client: libcurl's multi-socket interface on a libevent loop,
// on the calling thread, with no logging and no JSON. What the engine would
// cost with nothing of its own.
#ifndef VELT_BENCH_MINIMAL_CURL_CLIENT_H
#define VELT_BENCH_MINIMAL_CURL_CLIENT_H

#include <string>

// GETs url count times with at most inFlight transfers at once; answers the
// number of transfers that completed with HTTP 200.
long RunMinimalCurlClient(const std::string& url, long count, int inFlight);

#endif
