// A scripted HTTP server on the loopback interface, built on libevent's evhttp:
// the virtual TV's content server and operator box, and a fixture for tests.
// Requests are routed by method and path to scripted answers; every accepted
// connection is counted and every request recorded (bounded).
// Any thread may call any member; the event loop runs on the server's own
// thread, and routes and recordings are guarded by the server's mutex.
#ifndef VELT_EMULATOR_EMU_HTTP_SERVER_H
#define VELT_EMULATOR_EMU_HTTP_SERVER_H

#include <json/json.h>

#include "EmuHttpReply.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltemu {

struct EmuHttpRoute {
    std::string method;  // "GET", "POST", ...; empty matches any method
    std::string path;    // compared with the request's path, without the query
    bool prefix = false; // also matches any path that starts with path
    EmuHttpReply reply;
};

// One request as received.
struct EmuHttpRequest {
    std::string method;
    std::string uri;             // path with query, as sent
    EmuHttpHeaders headers;      // in the order received
    std::string body;            // at most kEmuHttpRecordedBodyBytes of it
    std::size_t bodyBytes = 0;   // the whole body's size
    int peerPort = 0;            // the client's port: requests of one connection share it
};

const std::size_t kEmuHttpRecordedRequests = 1000;    // the most recent are kept
const std::size_t kEmuHttpRecordedBodyBytes = 65536;

// Routes from their JSON form, an array of
//   {"method", "path" (required, starts with "/"), "prefix", "status", "reason",
//    "headers": {name: value}, "body": text or any JSON value (sent compact),
//    "body_bytes", "delay_ms", "never_answer", "raw"}.
// On failure *error reads "path[i].member: what is wrong", path being what the
// caller passes (for example "content_server.routes").
bool EmuHttpRoutesFromJson(const Json::Value& routes, const std::string& path,
                           std::vector<EmuHttpRoute>* out, std::string* error);

// {"method", "uri", "headers": [[name, value], ...], "body", "body_bytes", "peer_port"}
Json::Value EmuHttpRequestToJson(const EmuHttpRequest& request);

class EmuHttpServer {
public:
    EmuHttpServer();
    ~EmuHttpServer();  // stops the server
    EmuHttpServer(const EmuHttpServer&) = delete;
    EmuHttpServer& operator=(const EmuHttpServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port) and starts the loop thread.
    // False with *error when the port cannot be bound or the server runs already.
    bool Start(int port, std::string* error);
    // Ends the loop and joins its thread; open connections are closed and
    // requests still waiting are dropped. Idempotent; Start may follow.
    void Stop();
    bool Running() const;
    int Port() const;  // 0 while stopped

    // Replaces the route table; the first matching route answers. A request
    // that matches none is answered 404.
    void SetRoutes(std::vector<EmuHttpRoute> routes);

    // Connections accepted and requests received since start or ClearRecords.
    std::size_t ConnectionCount() const;
    std::size_t RequestCount() const;
    // The most recent requests (at most kEmuHttpRecordedRequests), oldest first.
    std::vector<EmuHttpRequest> Requests() const;
    // Waits until RequestCount() reaches count; false on time out.
    bool WaitForRequests(std::size_t count, int timeoutMs) const;
    void ClearRecords();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace veltemu

#endif
