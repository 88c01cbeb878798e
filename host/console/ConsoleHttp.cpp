/*
 * Turns a libevent request into a ConsoleRequest for the guard and the handlers, and sends every
 * reply through Send, which adds the protective headers before the body. The token comes from the
 * X-Velt-Token header, or else from the token query field. The body is copied out, so libevent's
 * input buffer is left as it was.
 */
#include "ConsoleHttp.h"

#include <event2/buffer.h>
#include <event2/http.h>
#include <event2/keyvalq_struct.h>

#include <memory>

#include "ConsoleRecords.h"

namespace {

// Scripts, styles and fetches may come only from the console's own origin, and images also from
// data: URLs; framing, form posting and changing the base URL are all barred.
const char kPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

std::string Header(evhttp_request* req, const char* name)
{
    const char* value = evhttp_find_header(evhttp_request_get_input_headers(req), name);
    return value != nullptr ? value : "";
}

const char* MethodName(evhttp_cmd_type command)
{
    switch (command) {
    case EVHTTP_REQ_GET:
        return "GET";
    case EVHTTP_REQ_POST:
        return "POST";
    case EVHTTP_REQ_HEAD:
        return "HEAD";
    default:
        // Other methods become "OTHER", which Admit treats like POST, so they must also pass the
        // Origin and Sec-Fetch-Site checks.
        return "OTHER";
    }
}

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 503:
        return "Service Unavailable";
    default:
        // Any other status goes out with an empty reason phrase.
        return "";
    }
}

void Send(evhttp_request* req, int status, const char* contentType, const std::string& body)
{
    AddConsoleHeaders(req, contentType);
    // If evbuffer_new fails, the reply is still sent, with a null buffer and so without the body.
    std::unique_ptr<evbuffer, decltype(&evbuffer_free)> buffer(evbuffer_new(), evbuffer_free);
    if (buffer != nullptr) {
        evbuffer_add(buffer.get(), body.data(), body.size());
    }
    evhttp_send_reply(req, status, Reason(status), buffer.get());
}

}  // namespace

bool ReadConsoleRequest(evhttp_request* req, ConsoleRequest* out)
{
    const evhttp_uri* uri = evhttp_request_get_evhttp_uri(req);
    const char* path = uri != nullptr ? evhttp_uri_get_path(uri) : nullptr;
    if (path == nullptr) {
        return false;
    }
    out->strPath = path[0] == '\0' ? "/" : path;
    out->ask.strMethod = MethodName(evhttp_request_get_command(req));
    out->ask.strHost = Header(req, "Host");
    out->ask.strOrigin = Header(req, "Origin");
    out->ask.strFetchSite = Header(req, "Sec-Fetch-Site");
    out->ask.strToken = Header(req, "X-Velt-Token");
    const char* query = evhttp_uri_get_query(uri);
    // A token in the header wins, and the query is parsed only when the header is absent.
    if (out->ask.strToken.empty() && query != nullptr) {
        evkeyvalq fields;
        if (evhttp_parse_query_str(query, &fields) == 0) {
            const char* token = evhttp_find_header(&fields, "token");
            out->ask.strToken = token != nullptr ? token : "";
        }
        // Cleared whether or not parsing succeeded, which frees any fields the parse left.
        evhttp_clear_headers(&fields);
    }
    evbuffer* body = evhttp_request_get_input_buffer(req);
    out->strBody.resize(evbuffer_get_length(body));
    if (!out->strBody.empty()) {
        evbuffer_copyout(body, &out->strBody[0], out->strBody.size());
    }
    return true;
}

void AddConsoleHeaders(evhttp_request* req, const char* contentType)
{
    evkeyvalq* headers = evhttp_request_get_output_headers(req);
    evhttp_add_header(headers, "Content-Type", contentType);
    evhttp_add_header(headers, "Content-Security-Policy", kPolicy);
    evhttp_add_header(headers, "X-Content-Type-Options", "nosniff");
    evhttp_add_header(headers, "X-Frame-Options", "DENY");
    evhttp_add_header(headers, "Referrer-Policy", "no-referrer");
    evhttp_add_header(headers, "Cache-Control", "no-store");
    evhttp_add_header(headers, "Cross-Origin-Resource-Policy", "same-origin");
    evhttp_add_header(headers, "Cross-Origin-Opener-Policy", "same-origin");
}

void ReplyText(evhttp_request* req, int status, const std::string& text)
{
    // The added newline makes the text end a line, as when curl prints it.
    Send(req, status, "text/plain; charset=utf-8", text + "\n");
}

void ReplyJson(evhttp_request* req, int status, const Json::Value& value)
{
    Send(req, status, "application/json", CompactJson(value));
}

void ReplyBody(evhttp_request* req, const char* contentType, const std::string& body)
{
    Send(req, 200, contentType, body);
}
