// The pages' event streams (server-sent events): at most kMaxStreams at once,
// each with a bounded backlog of unsent bytes; a stream whose page has gone,
// or that falls too far behind, is ended (the page's EventSource connects
// again and gets a fresh snapshot). Console loop thread only.
#ifndef VELT_HOST_CONSOLE_STREAMS_H
#define VELT_HOST_CONSOLE_STREAMS_H

#include <json/json.h>

#include <cstddef>
#include <list>
#include <string>

struct event;
struct evhttp_request;

class CConsoleStreams {
public:
    static constexpr std::size_t kMaxStreams = 8;
    static constexpr std::size_t kMaxBacklogBytes = 16 * 1024 * 1024;

    // sweep: activated when a stream's connection closes; its callback calls Sweep.
    explicit CConsoleStreams(event* sweep) : m_pSweep(sweep) {}

    // Starts a stream on req with its first message. False, leaving req
    // unanswered, when kMaxStreams run already.
    bool Open(evhttp_request* req, const Json::Value& first);
    void Send(const Json::Value& message);
    // A comment line: keeps the stream's connection busy and finds pages that left.
    void Heartbeat();
    void Sweep();
    void CloseAll();

private:
    bool m_Write(evhttp_request* req, const std::string& text);
    void m_WriteAll(const std::string& text);
    static void m_End(evhttp_request* req);
    static void m_OnClosed(struct evhttp_connection* connection, void* sweep);

    event* m_pSweep;
    std::list<evhttp_request*> m_stStreams;
};

#endif
