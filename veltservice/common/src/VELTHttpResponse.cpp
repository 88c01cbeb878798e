/*
 * Turns what a transfer received into the "RestResponse" object that callers get.
 * VELTParseHeaderBlock splits the header text into lines, takes the first status line that the
 * chosen rule accepts, and stores every "key: value" line. VELTWatchTokenError reads an
 * "errorcode" line and writes codes 4103 and 4104 to the token state in vconf. VELTComposeResponse
 * builds either a failure object from the libcurl result or a success object from the body,
 * headers, status and reason. VELTLogResponsePieces logs the finished object in pieces short
 * enough for one log line.
 */
#include "VELTHttpResponse.h"

#include <vconf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "VELTJsonShape.h"
#include "VELTJsonText.h"
#include "VELTLog.h"

namespace {

const char kWhiteSpace[] = " \t\r\n\f\v";
const size_t kLogPieceBytes = 900;
const size_t kStatusLineReasonOffset = 13;  // "HTTP/1.1 200 " precedes the reason
const char kTokenStateKey[] = "db/dorn/rest/atoken_state";

// A piece of the header text, not copied.
struct TextSpan {
    const char* data;
    size_t size;
};

// What Trim and sscanf's conversions both take for white space.
bool IsWhiteSpace(char c)
{
    // The same six characters as kWhiteSpace, so Trimmed and TrimRight agree on what they strip.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

TextSpan Trimmed(const char* data, size_t size)
{
    while (size > 0 && IsWhiteSpace(*data)) {
        ++data;
        --size;
    }
    while (size > 0 && IsWhiteSpace(data[size - 1])) {
        --size;
    }
    return {data, size};
}

std::string TrimRight(const std::string& text)
{
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// sscanf's "%3[0-9]" at p: one to three digits into code.
bool ScanCode(const char* p, char code[4])
{
    int n = 0;
    // Stops at the first non-digit or after three digits: "2004" gives "200", and "abc" gives
    // false with an empty code.
    while (n < 3 && p[n] >= '0' && p[n] <= '9') {
        code[n] = p[n];
        ++n;
    }
    code[n] = '\0';
    return n > 0;
}

// sscanf(line, "HTTP/%3s %3[0-9]", version, code) >= 2, written out: this
// runs for every reply, and sscanf costs more than the rest of the parse.
bool ScanAnyHttpLine(const char* line, char code[4])
{
    if (std::strncmp(line, "HTTP/", 5) != 0) {
        return false;
    }
    const char* p = line + 5;
    // Like %3s, leading white space is skipped, then up to three non-space characters: "HTTP/2
    // 404" reads version "2", "HTTP/1.1 200" reads "1.1".
    while (IsWhiteSpace(*p)) {
        ++p;
    }
    int nVersion = 0;
    while (nVersion < 3 && *p != '\0' && !IsWhiteSpace(*p)) {
        ++p;
        ++nVersion;
    }
    while (IsWhiteSpace(*p)) {
        ++p;
    }
    return nVersion > 0 && ScanCode(p, code);
}

// sscanf(line, "HTTP/1.%1[01] %3[0-9] ", minor, code) >= 2, written out.
bool ScanHttp1Line(const char* line, char code[4])
{
    // Only minor versions 0 and 1 are accepted: "HTTP/1.0" and "HTTP/1.1" pass, "HTTP/2" does not.
    if (std::strncmp(line, "HTTP/1.", 7) != 0 || (line[7] != '0' && line[7] != '1')) {
        return false;
    }
    const char* p = line + 8;
    while (IsWhiteSpace(*p)) {
        ++p;
    }
    return ScanCode(p, code);
}

// True when the piece held a status line (which ends the search either way).
bool ScanAnyHttpStatus(const std::string& piece, int32_t& nStatus, std::string& strReason)
{
    // Any piece holding "HTTP/" ends the search even when its scan fails, and nStatus and
    // strReason are then left untouched.
    if (piece.find("HTTP/") == std::string::npos) {
        return false;
    }
    VELT_LOGE("CHECK Server Header strTmp(%s)", piece.c_str());
    char code[4] = {0};
    if (ScanAnyHttpLine(piece.c_str(), code)) {
        nStatus = std::atoi(code);
        // "HTTP/1.1 200" is 12 characters, so it yields an empty reason; "HTTP/1.1 200 OK" yields
        // "OK".
        if (piece.size() < kStatusLineReasonOffset) {
            VELT_LOGI("Header does not include 'code'");
            strReason.clear();
        } else {
            strReason = TrimRight(piece.substr(kStatusLineReasonOffset));
        }
        VELT_LOGI("status=%d, reason=%s", nStatus, strReason.c_str());
    }
    return true;
}

bool ScanHttp1Status(const std::string& piece, int32_t& nStatus, std::string& strReason)
{
    // Under this rule an "HTTP/2" line does not end the search, so later lines are still tried as
    // status lines.
    if (piece.find("HTTP/1") == std::string::npos) {
        return false;
    }
    char code[4] = {0};
    if (ScanHttp1Line(piece.c_str(), code)) {
        nStatus = std::atoi(code);
        strReason = piece.size() < kStatusLineReasonOffset ? std::string()
                                                            : TrimRight(piece.substr(kStatusLineReasonOffset));
        VELT_LOGI("status = %d", nStatus);
        VELT_LOGI("reason = %s", strReason.c_str());
    }
    return true;
}

}  // namespace

void VELTParseHeaderBlock(const std::string& strHeaderText, VELTStatusLineRule eRule, Json::Value& headers,
                          int32_t& nStatus, std::string& strReason)
{
    // Pieces are looked at in place; text is copied only for what is kept
    // (keys and values), for the status line, and for lines that are logged.
    const bool bLogged = VELTLogEnabled(DLOG_INFO);
    const char* const text = strHeaderText.data();
    const size_t size = strHeaderText.size();
    // Only the first accepted status line sets the status; later ones, such as a second reply's
    // status line in the same text, are only stored or skipped like any other line.
    bool bStatusDone = false;
    // Lines as std::getline splits them: a last line without '\n' counts, a
    // final '\n' opens none.
    for (size_t at = 0; at < size;) {
        // "A: 1\nB: 2" gives the pieces "A: 1" and "B: 2"; "A: 1\n" gives only one, because at
        // then passes size.
        const void* newline = std::memchr(text + at, '\n', size - at);
        const size_t end = newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - text) : size;
        const TextSpan piece = Trimmed(text + at, end - at);
        at = end + 1;
        // Once the status is found and info logging is off, no line is copied any more.
        if (bLogged || !bStatusDone) {
            const std::string line(piece.data, piece.size);
            VELT_LOGI("find the str = %s", line.c_str());
            if (!bStatusDone) {
                bStatusDone = eRule == VELTStatusLineRule::AnyHttp ? ScanAnyHttpStatus(line, nStatus, strReason)
                                                                   : ScanHttp1Status(line, nStatus, strReason);
            }
        }
        const char* colon = static_cast<const char*>(std::memchr(piece.data, ':', piece.size));
        if (colon == nullptr) {
            VELT_LOGI("can not find ':'");
            continue;
        }
        VELT_LOGI("find ':'");
        const TextSpan key = Trimmed(piece.data, static_cast<size_t>(colon - piece.data));
        const TextSpan value = Trimmed(colon + 1, static_cast<size_t>(piece.data + piece.size - colon - 1));
        const std::string strKey(key.data, key.size);
        VELT_LOGI("key =%s###", strKey.c_str());
        // A header name that repeats keeps only its last value.
        Json::Value& member = headers[strKey];
        member = Json::Value(value.data, value.data + value.size);
        VELT_LOGI("value =%s###", member.asCString());
    }
}

void VELTWatchTokenError(const std::string& strLine)
{
    // The match is case-sensitive and at the start only: "ErrorCode: ..." is ignored.
    if (strLine.compare(0, 9, "errorcode") != 0) {
        return;
    }
    VELT_LOGE("Error code Detected for Atoken invalid or expiry : [%s]", strLine.c_str());
    const size_t colon = strLine.find(':');
    // One character after the colon is skipped, then seven are taken and the first three dropped:
    // "errorcode: ab-4103" yields "4103".
    const size_t start = colon == std::string::npos ? std::string::npos : colon + 2;
    if (start == std::string::npos || start + 7 > strLine.size()) {
        VELT_LOGI("Error code Detected for Atoken expiry is in Invalid format");
        return;
    }
    const std::string code = strLine.substr(start, 7).substr(3);
    // Only these two codes are written to the token state; any other code is logged and left out.
    if (code == "4103" || code == "4104") {
        VELT_LOGI("Setting in vconf with  ErrorCode: %s", code.c_str());
        vconf_set_str(kTokenStateKey, code.c_str());
    } else {
        VELT_LOGI("ErrorCode: %s not written in vconf", code.c_str());
    }
}

// A body that is not JSON leaves whatever the reader made of it.
static Json::Value ParseBody(const std::string& strBody)
{
    Json::Value data;
    if (!VELTParseJson(strBody, data, true) && !strBody.empty()) {
        VELT_LOGI("receive body exception = %s", "the body is not JSON");
    }
    return data;
}

namespace {

// Status and reason appear both in rsp and in rsp.data, next to the uri; only failures carry
// "stat".
void AddFailure(Json::Value& rsp, int nCode, const char* strReason, const std::string& strFullurl)
{
    using Key = Json::StaticString;
    rsp[Key("status")] = nCode;
    rsp[Key("reason")] = strReason;
    Json::Value& data = rsp[Key("data")];
    data[Key("status")] = nCode;
    data[Key("reason")] = strReason;
    data[Key("uri")] = strFullurl;
    rsp[Key("stat")] = Key("fail");
}

Json::Value ResponseRoot(const std::string& strUrl, const std::string& strReqId)
{
    using Key = Json::StaticString;
    Json::Value root(Json::objectValue);
    root[Key("id")] = Key("RestResponse");
    Json::Value& rsp = root[Key("rsp")];
    rsp[Key("requrl")] = strUrl;
    rsp[Key("id")] = strReqId;
    rsp[Key("source")] = Key("network");
    return root;
}

}  // namespace

Json::Value VELTComposeFailure(const std::string& strUrl, const std::string& strReqId, const std::string& strFullurl,
                               CURLcode code, const std::string& strReason)
{
    Json::Value root = ResponseRoot(strUrl, strReqId);
    AddFailure(root[Json::StaticString("rsp")], static_cast<int>(code), strReason.c_str(), strFullurl);
    return root;
}

Json::Value VELTComposeResponse(const VELTResponseInput& input, CURLcode result, const char* szTransferError)
{
    VELT_LOGI("request url = %s", input.strUrl.c_str());
    VELT_LOGI("request strReqId = %s", input.strReqId.c_str());
    VELT_LOGI("request strRcvBody = %s", input.strRcvBody.c_str());
    VELT_LOGI("request strRcvHd = %s", input.strRcvHd.c_str());
    VELT_LOGI("request strFullurl = %s", input.strFullurl.c_str());
    VELT_LOGI("status = %d", input.nStatus);
    VELT_LOGI("reason = %s", input.strReason.c_str());
    VELT_LOGI("strHeaders = %s", VELTStyledJson(input.headers).c_str());

    // Keys and fixed texts are literals: StaticString spares a copy of each
    // for every reply.
    using Key = Json::StaticString;
    // A failed transfer ignores any status, headers and body that were received; the code and
    // libcurl's message fill the response and szTransferError's log line.
    if (result != CURLE_OK) {
        Json::Value root = ResponseRoot(input.strUrl, input.strReqId);
        const char* strError = curl_easy_strerror(result);
        VELT_LOGE(szTransferError, static_cast<int>(result), strError);
        AddFailure(root[Key("rsp")], static_cast<int>(result), strError, input.strFullurl);
        return root;
    }
    // The keys are listed in alphabetical order and the values below follow that order, so a new
    // member needs its key and its value at the same position.
    static const CVELTJsonShape replyShape{"data", "headers", "id", "reason", "requrl", "source", "status", "uri"};
    static const CVELTJsonShape eventShape{"id", "rsp"};
    return eventShape.Make(Key("RestResponse"),
                           replyShape.Make(ParseBody(input.strRcvBody), std::move(input.headers), input.strReqId,
                                           input.strReason, input.strUrl, Key("network"), input.nStatus,
                                           input.strFullurl));
}

std::string VELTLogResponsePieces(const Json::Value& root)
{
    if (!VELTLogEnabled(DLOG_INFO)) {
        return std::string();  // the rendering is for these lines only
    }
    std::string text = VELTOneLineJson(root);
    text += '\n';
    // A one-line rendering of 1000 characters plus the '\n' is 1001 bytes: two pieces, 900 bytes
    // and then 101, which drops to 100 without the newline.
    const size_t nPieces = (text.size() + kLogPieceBytes - 1) / kLogPieceBytes;
    VELT_LOGI("SJResponse - nPrintSize : %zu", nPieces);
    for (size_t i = 0; i < nPieces; ++i) {
        size_t nLength = std::min(kLogPieceBytes, text.size() - i * kLogPieceBytes);
        if (i + 1 == nPieces && text[text.size() - 1] == '\n') {
            --nLength;  // the log line ends here anyway
        }
        VELT_LOGI("SJResponse - response[%zu] : %.*s", i, static_cast<int>(nLength), text.data() + i * kLogPieceBytes);
    }
    // The '\n' is always the last byte, so this returns the one-line rendering without it.
    text.pop_back();
    return text;
}
