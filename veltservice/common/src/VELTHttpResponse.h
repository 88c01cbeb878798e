// Reading replies: the header block, the token-error watch, and the response
// object composed for a finished transfer. Worker thread of an engine.
#ifndef VELT_COMMON_HTTP_RESPONSE_H
#define VELT_COMMON_HTTP_RESPONSE_H

#include <curl/curl.h>
#include <json/json.h>

#include <string>

enum class VELTStatusLineRule {
    AnyHttp,  // first line containing "HTTP/", scanned "HTTP/%3s %3[0-9]"
    Http1Only // first line containing "HTTP/1", scanned "HTTP/1.%1[01] %3[0-9] "
};

// Splits the header text at line feeds; each "key: value" piece becomes a
// member (the last of a repeated key wins); the status line sets status and reason.
void VELTParseHeaderBlock(const std::string& strHeaderText, VELTStatusLineRule eRule, Json::Value& headers,
                          int32_t& nStatus, std::string& strReason);

// The reply header line that reports an invalid or expired token; codes 4103
// and 4104 are kept in the settings store.
void VELTWatchTokenError(const std::string& strLine);

struct VELTResponseInput {
    const std::string& strUrl;
    const std::string& strReqId;
    const std::string& strRcvBody;
    const std::string& strRcvHd;
    const std::string& strFullurl;
    int32_t nStatus;
    const std::string& strReason;
    Json::Value& headers;  // moved into the response
};

// The "RestResponse" event object for a finished transfer. A failed one is
// logged with szTransferError ("%d" the code, "%s" libcurl's message).
Json::Value VELTComposeResponse(const VELTResponseInput& input, CURLcode result, const char* szTransferError);

// The "RestResponse" event object for a request that never became a transfer
// (its URL could not be resolved, no handle could be made): failed, with code
// and reason as for a transfer error.
Json::Value VELTComposeFailure(const std::string& strUrl, const std::string& strReqId, const std::string& strFullurl,
                               CURLcode code, const std::string& strReason);

// Logs the compact form in 900-byte pieces. Returns that form (without a line
// end), or an empty text when the lines are switched off and it was not made.
std::string VELTLogResponsePieces(const Json::Value& root);

#endif
