// libevent's HTTP server as the console uses it: what a request asks, and
// replies that carry the console's protective headers (a content security
// policy that runs only the console's own script, no framing, no sniffing, no
// caching, no referrer, and never a CORS header). Console loop thread only.
#ifndef VELT_HOST_CONSOLE_HTTP_H
#define VELT_HOST_CONSOLE_HTTP_H

#include <json/json.h>

#include <string>

#include "ConsoleGuard.h"

struct evhttp_request;

// The request's method, path (without the query), the guard's parts, and its body.
struct ConsoleRequest {
    std::string strPath;
    ConsoleAsk ask;
    std::string strBody;
};

// False for a request whose target cannot be read.
bool ReadConsoleRequest(evhttp_request* req, ConsoleRequest* out);

// Adds the protective headers and the content type.
void AddConsoleHeaders(evhttp_request* req, const char* contentType);
void ReplyText(evhttp_request* req, int status, const std::string& text);
void ReplyJson(evhttp_request* req, int status, const Json::Value& value);
void ReplyBody(evhttp_request* req, const char* contentType, const std::string& body);

#endif
