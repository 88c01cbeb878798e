// Routes of the loopback HTTP server in their JSON form, and recorded requests
// as JSON. Pure functions; any thread.
#include "EmuHttpServer.h"

#include "EmuJsonText.h"
#include "EmuValidate.h"

namespace veltemu {
namespace {

// body_bytes is capped at 64 MiB (64 × 1024 × 1024 bytes) and delay_ms at 600000 ms, which is ten
// minutes.
const long long kMaxBodyBytes = 64LL * 1024 * 1024;
const int kMaxDelayMs = 600000;

// A raw reply is the whole answer; these would be silently unused beside it.
const char* const kNotWithRaw[] = {"status", "reason", "headers", "body", "body_bytes"};

// A CR or LF in a header value or reason would end that line early and inject extra header lines,
// so they are refused.
bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// An HTTP token: not empty, and free of control characters, space, DEL, non-ASCII bytes and
// separators. "X-Test" passes; "Bad Name" fails on the space.
bool IsToken(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    for (unsigned char c : text) {
        if (c <= ' ' || c >= 0x7f || std::string("()<>@,;:\\\"/[]?={}").find(c) != std::string::npos) {
            return false;
        }
    }
    return true;
}

// EmuInvalid fills the error and yields false, so the result is false exactly when the value is
// not a string or contains a line break.
bool ExpectHeaderText(const Json::Value& value, const std::string& path, std::string* error)
{
    return EmuExpectString(value, path, error) &&
           (!HasLineBreak(value.asString()) || EmuInvalid(path, "must not contain a line break", error));
}

bool ValidateHeaders(const Json::Value& headers, const std::string& path, std::string* error)
{
    if (!EmuExpectObject(headers, path, error)) {
        return false;
    }
    for (const std::string& name : headers.getMemberNames()) {
        const std::string namePath = EmuMemberPath(path, name);
        if (!IsToken(name)) {
            return EmuInvalid(namePath, "not a header name", error);
        }
        if (!ExpectHeaderText(headers[name], namePath, error)) {
            return false;
        }
    }
    return true;
}

// Checks run in order and stop at the first failure with that member's path: only known members, a
// required "path" starting with "/", a token method, typed and ranged fields, a non-null body,
// then a non-empty "raw" with none of the members it replaces.
bool ValidateRoute(const Json::Value& route, const std::string& path, std::string* error)
{
    if (!EmuExpectMembers(route, path,
                          {"method", "path", "prefix", "status", "reason", "headers", "body",
                           "body_bytes", "delay_ms", "never_answer", "raw"},
                          error)) {
        return false;
    }
    const auto member = [&](const char* name) { return EmuMemberPath(path, name); };
    if (!route.isMember("path")) {
        return EmuInvalid(member("path"), "missing", error);
    }
    if (!EmuExpectString(route["path"], member("path"), error)) {
        return false;
    }
    if (route["path"].asString().empty() || route["path"].asString()[0] != '/') {
        return EmuInvalid(member("path"), "expected a path starting with \"/\"", error);
    }
    if (route.isMember("method") &&
        (!EmuExpectString(route["method"], member("method"), error) ||
         (!IsToken(route["method"].asString()) &&
          !EmuInvalid(member("method"), "expected a method such as \"GET\"", error)))) {
        return false;
    }
    // status must be 100..999, body_bytes 0..kMaxBodyBytes and delay_ms 0..kMaxDelayMs.
    if ((route.isMember("prefix") && !EmuExpectBool(route["prefix"], member("prefix"), error)) ||
        (route.isMember("status") && !EmuExpectInt(route["status"], member("status"), error, 100, 999)) ||
        (route.isMember("reason") && !ExpectHeaderText(route["reason"], member("reason"), error)) ||
        (route.isMember("headers") && !ValidateHeaders(route["headers"], member("headers"), error)) ||
        (route.isMember("body_bytes") &&
         !EmuExpectInt(route["body_bytes"], member("body_bytes"), error, 0, kMaxBodyBytes)) ||
        (route.isMember("delay_ms") &&
         !EmuExpectInt(route["delay_ms"], member("delay_ms"), error, 0, kMaxDelayMs)) ||
        (route.isMember("never_answer") &&
         !EmuExpectBool(route["never_answer"], member("never_answer"), error))) {
        return false;
    }
    // A null body is refused; to send no body, the member is left out.
    if (route.isMember("body") && route["body"].isNull()) {
        return EmuInvalid(member("body"), "expected a text or a JSON value other than null", error);
    }
    if (!route.isMember("raw")) {
        return true;
    }
    if (!EmuExpectString(route["raw"], member("raw"), error)) {
        return false;
    }
    if (route["raw"].asString().empty()) {
        return EmuInvalid(member("raw"), "expected the bytes of a reply", error);
    }
    // Only the reply members are excluded; method, path, prefix, delay_ms and never_answer still
    // apply alongside raw.
    for (const char* other : kNotWithRaw) {
        if (route.isMember(other)) {
            return EmuInvalid(member(other), "not used with \"raw\", which is the whole reply", error);
        }
    }
    return true;
}

// Expects a route that passed ValidateRoute. Example: {"path":"/a","body":{"k":1}} gives status
// 200, the compact JSON as the body and a JSON content type. Without "body", contentType stays
// empty, so EmuHttpSendReply adds no Content-Type.
EmuHttpRoute RouteFromJson(const Json::Value& route)
{
    EmuHttpRoute out;
    out.method = route.get("method", "").asString();
    out.path = route["path"].asString();
    out.prefix = route.get("prefix", false).asBool();
    EmuHttpReply& reply = out.reply;
    reply.status = route.get("status", 200).asInt();
    reply.reason = route.get("reason", "").asString();
    // On a const value a missing "headers" reads as null, whose member list is empty, so no
    // headers are added.
    const Json::Value& headers = route["headers"];
    for (const std::string& name : headers.getMemberNames()) {
        reply.headers.emplace_back(name, headers[name].asString());
    }
    if (route.isMember("body")) {
        const Json::Value& body = route["body"];
        const bool text = EmuIsString(body);
        reply.body = text ? body.asString() : EmuCompactJson(body);
        reply.contentType = text ? "text/plain; charset=UTF-8" : "application/json; charset=UTF-8";
    }
    reply.bodyBytes = static_cast<std::size_t>(route.get("body_bytes", 0).asLargestUInt());
    reply.delayMs = route.get("delay_ms", 0).asInt();
    reply.neverAnswer = route.get("never_answer", false).asBool();
    reply.raw = route.get("raw", "").asString();
    return out;
}

}  // namespace

// Every route is validated before any is converted, so *out is left untouched when one fails. A
// null out only validates.
bool EmuHttpRoutesFromJson(const Json::Value& routes, const std::string& path,
                           std::vector<EmuHttpRoute>* out, std::string* error)
{
    if (routes.type() != Json::arrayValue) {
        return EmuInvalid(path, "expected an array", error);
    }
    for (Json::ArrayIndex i = 0; i < routes.size(); ++i) {
        if (!ValidateRoute(routes[i], EmuIndexPath(path, i), error)) {
            return false;
        }
    }
    if (out != nullptr) {
        out->clear();
        for (const Json::Value& route : routes) {
            out->push_back(RouteFromJson(route));
        }
    }
    return true;
}

// Headers become [name, value] pairs in an array, which keeps their order and any repeated names
// that an object would merge.
Json::Value EmuHttpRequestToJson(const EmuHttpRequest& request)
{
    Json::Value value;
    value["method"] = request.method;
    value["uri"] = request.uri;
    value["headers"] = Json::Value(Json::arrayValue);
    for (const auto& header : request.headers) {
        Json::Value pair(Json::arrayValue);
        pair.append(header.first);
        pair.append(header.second);
        value["headers"].append(pair);
    }
    value["body"] = request.body;
    value["body_bytes"] = static_cast<Json::Int64>(request.bodyBytes);
    value["peer_port"] = request.peerPort;
    return value;
}

}  // namespace veltemu
