/*
 * Turns scripted EmuHttpReply values into evhttp responses. EmuHttpSendReply adds the reply's
 * headers, adds Content-Type from contentType unless a header already names it, builds the body
 * (the literal text or bodyBytes of repeated filler) and passes everything to evhttp_send_reply.
 * EmuHttpSendRaw bypasses evhttp's reply writer: it puts the bytes directly on the connection's
 * bufferevent and frees the connection from the write or event callback. One method table feeds
 * both the name lookup and the allowed-methods mask.
 */
#include "EmuHttpReplies.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/keyvalq_struct.h>

#include <strings.h>

#include <memory>

namespace veltemu {
namespace {

// The filler string is grown only until it reaches this size and is then added repeatedly, so a
// large body_bytes never builds a string of its full length.
const std::size_t kFillChunk = 64 * 1024;

struct MethodName {
    evhttp_cmd_type command;
    const char* name;
};

const MethodName kMethods[] = {
    {EVHTTP_REQ_GET, "GET"},         {EVHTTP_REQ_POST, "POST"},     {EVHTTP_REQ_HEAD, "HEAD"},
    {EVHTTP_REQ_PUT, "PUT"},         {EVHTTP_REQ_DELETE, "DELETE"}, {EVHTTP_REQ_OPTIONS, "OPTIONS"},
    {EVHTTP_REQ_TRACE, "TRACE"},     {EVHTTP_REQ_CONNECT, "CONNECT"}, {EVHTTP_REQ_PATCH, "PATCH"},
};

// Header names in HTTP are case-insensitive, so "content-type" counts as naming Content-Type.
bool NamesHeader(const EmuHttpHeaders& headers, const char* name)
{
    for (const auto& header : headers) {
        if (strcasecmp(header.first.c_str(), name) == 0) {
            return true;
        }
    }
    return false;
}

// A bodyBytes of 0 sends body unchanged; otherwise body (or "x" when body is empty) is repeated up
// to bodyBytes. Example: body "ab" and bodyBytes 5 give a 65536-byte chunk, and one add of 5 bytes
// sends "ababa".
void AddBody(evbuffer* out, const EmuHttpReply& reply)
{
    if (reply.bodyBytes == 0) {
        evbuffer_add(out, reply.body.data(), reply.body.size());
        return;
    }
    const std::string unit = reply.body.empty() ? std::string("x") : reply.body;
    std::string chunk;
    while (chunk.size() < kFillChunk) {
        chunk += unit;
    }
    for (std::size_t left = reply.bodyBytes; left > 0;) {
        const std::size_t n = left < chunk.size() ? left : chunk.size();
        evbuffer_add(out, chunk.data(), n);
        left -= n;
    }
}

// The raw reply is out (or the connection failed): closing is all that is left.
void CloseAfterRaw(bufferevent*, void* conn)
{
    evhttp_connection_free(static_cast<evhttp_connection*>(conn));
}

void CloseAfterRawEvent(bufferevent* bev, short, void* conn) { CloseAfterRaw(bev, conn); }

}  // namespace

const char* EmuHttpMethodText(evhttp_cmd_type command)
{
    for (const MethodName& m : kMethods) {
        if (m.command == command) {
            return m.name;
        }
    }
    return "";
}

// ORs each evhttp_cmd_type bit from the table.
ev_uint16_t EmuHttpAllMethods()
{
    ev_uint16_t mask = 0;
    for (const MethodName& m : kMethods) {
        mask |= static_cast<ev_uint16_t>(m.command);
    }
    return mask;
}

EmuHttpReply EmuHttpNotFound()
{
    EmuHttpReply reply;
    reply.status = 404;
    reply.body = "{\"error\":\"not found\"}";
    reply.contentType = "application/json; charset=UTF-8";
    return reply;
}

void EmuHttpSendReply(evhttp_request* req, const EmuHttpReply& reply)
{
    evkeyvalq* out = evhttp_request_get_output_headers(req);
    for (const auto& header : reply.headers) {
        evhttp_add_header(out, header.first.c_str(), header.second.c_str());
    }
    // An explicit Content-Type header wins over contentType, so the reply never carries two of
    // them.
    if (!reply.contentType.empty() && !NamesHeader(reply.headers, "Content-Type")) {
        evhttp_add_header(out, "Content-Type", reply.contentType.c_str());
    }
    // If evbuffer_new fails, the reply goes out with a null body buffer.
    std::unique_ptr<evbuffer, decltype(&evbuffer_free)> body(evbuffer_new(), evbuffer_free);
    if (body != nullptr) {
        AddBody(body.get(), reply);
    }
    evhttp_send_reply(req, reply.status, reply.reason.empty() ? nullptr : reply.reason.c_str(), body.get());
}

// The bytes go out on the connection's own bufferevent with evhttp's callbacks
// replaced by ours, so evhttp writes nothing of its own.
void EmuHttpSendRaw(evhttp_request* req, const std::string& raw)
{
    evhttp_connection* conn = evhttp_request_get_connection(req);
    if (conn == nullptr) {
        evhttp_request_free(req);  // libevent detached it when its client left
        return;
    }
    bufferevent* bev = evhttp_connection_get_bufferevent(conn);
    // The write callback runs once the output has drained and the event callback runs on error or
    // EOF. Both free the connection that was passed as the argument.
    bufferevent_setcb(bev, nullptr, CloseAfterRaw, CloseAfterRawEvent, conn);
    // Reading stops so that later client bytes do not reach evhttp's parser while the raw reply is
    // written.
    bufferevent_disable(bev, EV_READ);
    bufferevent_write(bev, raw.data(), raw.size());
    bufferevent_enable(bev, EV_WRITE);
}

}  // namespace veltemu
