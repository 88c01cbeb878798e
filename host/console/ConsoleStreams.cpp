/*
 * Serves the console's server-sent event streams as libevent HTTP requests held open with chunked
 * replies. Open starts a stream and writes its first message. Send and Heartbeat go through
 * m_WriteAll, which ends and drops each stream that m_Write refuses. A closed connection only
 * activates the sweep event; Sweep then ends the requests whose connection is gone.
 */
#include "ConsoleStreams.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/http.h>

#include <memory>

#include "ConsoleHttp.h"
#include "ConsoleRecords.h"

namespace {

// A stream lives as long as its page; only the heartbeat writes while nothing happens.
const int kStreamTimeoutSeconds = 24 * 3600;

std::string EventText(const Json::Value& message)
{
    return "data: " + CompactJson(message) + "\n\n";
}

}  // namespace

bool CConsoleStreams::Open(evhttp_request* req, const Json::Value& first)
{
    // Sweeping first lets the slots of pages that already left count as free.
    Sweep();
    evhttp_connection* connection = evhttp_request_get_connection(req);
    if (m_stStreams.size() >= kMaxStreams || connection == nullptr) {
        return false;
    }
    evhttp_connection_set_timeout(connection, kStreamTimeoutSeconds);
    // The close callback activates the sweep event given to the constructor, so a departed page is
    // dropped without waiting for the next write.
    evhttp_connection_set_closecb(connection, &CConsoleStreams::m_OnClosed, m_pSweep);
    AddConsoleHeaders(req, "text/event-stream; charset=utf-8");
    evhttp_send_reply_start(req, 200, "OK");
    m_stStreams.push_back(req);
    // If the first write fails, the stream is ended at once, yet Open still returns true because a
    // reply has already started on req.
    if (!m_Write(req, EventText(first))) {
        m_stStreams.pop_back();
        m_End(req);
    }
    return true;
}

void CConsoleStreams::Send(const Json::Value& message)
{
    m_WriteAll(EventText(message));
}

void CConsoleStreams::Heartbeat()
{
    m_WriteAll(":\n\n");
}

void CConsoleStreams::m_WriteAll(const std::string& text)
{
    // Only streams that took the text stay in the list; each failed write ends its request before
    // it is erased.
    for (auto it = m_stStreams.begin(); it != m_stStreams.end();) {
        if (m_Write(*it, text)) {
            ++it;
        } else {
            m_End(*it);
            it = m_stStreams.erase(it);
        }
    }
}

bool CConsoleStreams::m_Write(evhttp_request* req, const std::string& text)
{
    evhttp_connection* connection = evhttp_request_get_connection(req);
    if (connection == nullptr) {
        return false;  // the page has gone
    }
    bufferevent* channel = evhttp_connection_get_bufferevent(connection);
    // More than kMaxBacklogBytes still queued means the page reads too slowly, so the stream is
    // ended instead of letting the backlog grow.
    if (channel != nullptr && evbuffer_get_length(bufferevent_get_output(channel)) > kMaxBacklogBytes) {
        return false;  // the page does not keep up
    }
    std::unique_ptr<evbuffer, decltype(&evbuffer_free)> chunk(evbuffer_new(), evbuffer_free);
    if (chunk == nullptr || evbuffer_add(chunk.get(), text.data(), text.size()) != 0) {
        return false;
    }
    evhttp_send_reply_chunk(req, chunk.get());
    return true;
}

void CConsoleStreams::Sweep()
{
    for (auto it = m_stStreams.begin(); it != m_stStreams.end();) {
        if (evhttp_request_get_connection(*it) == nullptr) {
            m_End(*it);
            it = m_stStreams.erase(it);
        } else {
            ++it;
        }
    }
}

void CConsoleStreams::CloseAll()
{
    // Ends every stream, whether or not its page is still connected, then forgets them all.
    for (evhttp_request* req : m_stStreams) {
        m_End(req);
    }
    m_stStreams.clear();
}

void CConsoleStreams::m_End(evhttp_request* req)
{
    // libevent detaches a request whose client left; it is then ours to free.
    if (evhttp_request_get_connection(req) == nullptr) {
        evhttp_request_free(req);
    } else {
        evhttp_send_reply_end(req);
    }
}

void CConsoleStreams::m_OnClosed(evhttp_connection*, void* sweep)
{
    // Not here: libevent is still freeing the connection.
    event_active(static_cast<event*>(sweep), EV_TIMEOUT, 0);
}
