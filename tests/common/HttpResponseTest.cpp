/*
 * Exercises the response helpers. VELTParseHeaderBlock turns a raw header block into a status
 * code, a reason and an object of header fields, under either status-line rule.
 * VELTWatchTokenError copies two recognised codes into a setting. VELTLogResponsePieces logs a
 * serialised reply in pieces. VELTComposeResponse shapes the reply for a curl failure.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <VELTHttpResponse.h>
#include <VirtualTV.h>

#include "TvTestSupport.h"

namespace {

// One parse case: the raw text, the rule, and the status, reason and header object expected
// afterwards. The headers are given as JSON text, so "null" means no field was added.
struct HeaderCase {
    const char* text;
    VELTStatusLineRule rule;
    int status;
    const char* reason;
    const char* headers;  // JSON
};

// In these rows the expected reason is always the line from index 13 on, which is the length of
// "HTTP/1.1 200 ", wherever the scan stopped. For example, "HTTP/1.1200 OK" gives "K" and
// "HTTP/1.0   307 Temporary" gives "7 Temporary". A line shorter than 13 characters gives an empty
// reason. Repeated fields keep their last value, and blanks around values are trimmed.
const HeaderCase kHeaderCases[] = {
    {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", VELTStatusLineRule::AnyHttp, 200, "OK",
     R"({"Content-Type": "text/html"})"},
    {"HTTP/1.1 404 Not Found  \r\nA: 1\r\nA: 2\r\n", VELTStatusLineRule::AnyHttp, 404, "Not Found", R"({"A": "2"})"},
    {"HTTP/2 200\r\nx-a:  spaced value \r\n", VELTStatusLineRule::AnyHttp, 200, "", R"({"x-a": "spaced value"})"},
    // Only the first status line counts, even when a later block has one.
    {"HTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\nHTTP/1.1 200 OK\r\n", VELTStatusLineRule::AnyHttp, 301, "Moved",
     R"({"Location": "/x"})"},
    // A status line that does not scan ends the search: the defaults stay.
    {"junk HTTP/1.1 500 Bad\r\nHTTP/1.1 201 Created\r\n", VELTStatusLineRule::AnyHttp, -1, "unset", R"(null)"},
    {"Server: a:b:c\r\n", VELTStatusLineRule::AnyHttp, -1, "unset", R"({"Server": "a:b:c"})"},
    // A last line without its line end still counts.
    {"HTTP/1.1 200 OK\r\n\nK: v", VELTStatusLineRule::AnyHttp, 200, "OK", R"({"K": "v"})"},
    {"HTTP/1.0 503 Busy\r\n", VELTStatusLineRule::Http1Only, 503, "Busy", R"(null)"},
    {"HTTP/1.1 200 OK\r\nK: v\r\n", VELTStatusLineRule::Http1Only, 200, "OK", R"({"K": "v"})"},
    // The library's own engine understands only HTTP/1.x status lines.
    {"HTTP/2 200\r\nK: v\r\n", VELTStatusLineRule::Http1Only, -1, "unset", R"({"K": "v"})"},
    {"HTTP/1.2 200 OK\r\n", VELTStatusLineRule::Http1Only, -1, "unset", R"(null)"},
    // Status lines scan as "HTTP/%3s %3[0-9]" and "HTTP/1.%1[01] %3[0-9]" do:
    // the version stops after three characters, the code after three digits.
    {"HTTP/1.1200 OK\r\n", VELTStatusLineRule::AnyHttp, 200, "K", R"(null)"},
    {"HTTP/1.10 404 X\r\n", VELTStatusLineRule::AnyHttp, 0, " X", R"(null)"},
    {"HTTP/\t2 2045\r\n", VELTStatusLineRule::AnyHttp, 204, "", R"(null)"},
    {"HTTP/ \r\n", VELTStatusLineRule::AnyHttp, -1, "unset", R"(null)"},
    {"HTTP/1.1 x200\r\n", VELTStatusLineRule::AnyHttp, -1, "unset", R"(null)"},
    {"HTTP/1.0   307 Temporary\r\n", VELTStatusLineRule::Http1Only, 307, "7 Temporary", R"(null)"},
    {"HTTP/1.1X200\r\n", VELTStatusLineRule::Http1Only, -1, "unset", R"(null)"},
};

class HttpResponseTest : public velttest::TvTest {};

TEST_F(HttpResponseTest, HeaderBlocksOfBothEngines)
{
    for (const HeaderCase& c : kHeaderCases) {
        SCOPED_TRACE(c.text);
        Json::Value headers;
        // The outputs start from sentinels. -1 and "unset" survive when no status line scans, and
        // the headers start null, so a block with no fields compares equal to JSON null.
        int32_t nStatus = -1;
        std::string strReason = "unset";
        VELTParseHeaderBlock(c.text, c.rule, headers, nStatus, strReason);
        EXPECT_EQ(nStatus, c.status);
        EXPECT_EQ(strReason, c.reason);
        EXPECT_EQ(headers, velttest::ParseJson(c.headers));
    }
}

TEST_F(HttpResponseTest, TokenErrorWatchKeepsOnlyItsTwoCodes)
{
    // Only lines that begin with exactly "errorcode: AUT4103" or "errorcode: AUT4104" store their
    // four digits. Every other line leaves the setting as it was.
    const struct {
        const char* line;
        const char* stored;  // nullptr: nothing written
    } cases[] = {
        {"errorcode: AUT4103", "4103"},
        {"errorcode: AUT4104 and more", "4104"},
        {"errorcode: AUT4105", nullptr},
        {"errorcode: 4103", nullptr},   // fewer than seven characters
        {"ErrorCode: AUT4103", nullptr},  // other case is not examined
        {"x-errorcode: AUT4103", nullptr},
    };
    for (const auto& c : cases) {
        // The setting is reset to "none" before each line, so a line that writes nothing shows up
        // as an unchanged "none".
        Merge(velttest::ParseJson(R"({"settings": {"db/dorn/rest/atoken_state": "none"}})"));
        VELTWatchTokenError(c.line);
        EXPECT_EQ(Observe("settings")["db/dorn/rest/atoken_state"], c.stored ? c.stored : "none") << c.line;
    }
    // At least one refused line must log this message. Which one is not pinned down.
    EXPECT_TRUE(LogContains("Error code Detected for Atoken expiry is in Invalid format"));
}

TEST_F(HttpResponseTest, ResponseIsLoggedIn900BytePieces)
{
    // 1800 and 1801 sit on either side of a 900-byte boundary, giving two pieces and three pieces.
    // 20 gives one piece.
    for (size_t nSerialised : {size_t(1800), size_t(1801), size_t(20)}) {
        veltemu::ClearRecentLog();
        // {"id":"…"} plus a newline: 10 bytes of frame around the text.
        Json::Value root(Json::objectValue);
        // Subtracting the frame makes the serialised text exactly nSerialised bytes long.
        root["id"] = std::string(nSerialised - 10, 'a');
        VELTLogResponsePieces(root);
        // Ceiling division: for example, (1801 + 899) / 900 = 3.
        const size_t nPieces = (nSerialised + 899) / 900;
        EXPECT_TRUE(LogContains("SJResponse - nPrintSize : " + std::to_string(nPieces))) << nSerialised;
        EXPECT_EQ(LogCount("SJResponse - response["), static_cast<int>(nPieces)) << nSerialised;
    }
}

TEST_F(HttpResponseTest, TransferErrorShape)
{
    const std::string url = "api/x", id = "7", empty, full = "http://127.0.0.1:1/api/x", reason = "OK";
    Json::Value headers;
    const VELTResponseInput input{url, id, empty, empty, full, 200, reason, headers};
    // CURLE_OPERATION_TIMEDOUT is libcurl's code 28. The reply's status and reason come from the
    // curl error, not from the 200 and "OK" in the input. The format string is the log template
    // for that error.
    const Json::Value rsp = VELTComposeResponse(input, CURLE_OPERATION_TIMEDOUT, "curl is error, Error code: %d, MESSAGE: %s")["rsp"];
    EXPECT_EQ(rsp["status"], 28);
    EXPECT_EQ(rsp["stat"], "fail");
    EXPECT_EQ(rsp["reason"], curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
    // data repeats the status and reason and adds the full URL under "uri".
    EXPECT_EQ(rsp["data"], velttest::ParseJson(std::string(R"({"status": 28, "uri": ")") + full +
                                               R"(", "reason": ")" + curl_easy_strerror(CURLE_OPERATION_TIMEDOUT) +
                                               "\"}"));
    // A failure reply has no headers and no top-level uri. It still echoes the request URL as
    // given and the id, with source "network".
    EXPECT_FALSE(rsp.isMember("headers"));
    EXPECT_FALSE(rsp.isMember("uri"));
    EXPECT_EQ(rsp["source"], "network");
    EXPECT_EQ(rsp["requrl"], url);
    EXPECT_EQ(rsp["id"], id);
}

}  // namespace
