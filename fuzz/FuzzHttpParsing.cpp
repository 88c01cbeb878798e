// Reply parsing of both HTTP engines: the fuzzed bytes arrive as header lines
// through each engine's header callback (which also watches for token
// errors), the collected block is parsed for status and headers under the
// engine's status-line rule, and the same bytes as a body make the response.
#include <VELTHttpResponse.h>
#include <VELTInternalRestMgr.h>
#include <VELTRestMediator.h>

#include <string>

#include "FuzzTv.h"

namespace {

// Each engine's header callback as libcurl calls it: the applications' one
// with the record (it watches token errors), the library's own one with the
// header text.
size_t HeaderLine(stHttpRequest& record, std::string& piece)
{
    return CVELTRestMediator::m_headerCallback(&piece[0], 1, piece.size(), &record);
}

size_t HeaderLine(stVeltHttpRequest& record, std::string& piece)
{
    return CVELTInternalRestMgr::m_WriteCallback(&piece[0], 1, piece.size(), &record.strRcvHd);
}

template <class Record>
void ParseReply(const std::string& bytes, bool bApplicationEngine)
{
    Record record;
    record.bSmartTVHeader = bApplicationEngine;
    // libcurl hands over one header line at a time, line end included.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string piece = bytes.substr(start, end - start);
        HeaderLine(record, piece);
        start = end;
    }
    Json::Value headers;
    VELTParseHeaderBlock(record.strRcvHd,
                         bApplicationEngine ? VELTStatusLineRule::AnyHttp : VELTStatusLineRule::Http1Only, headers,
                         record.nStatus, record.strReason);
    const VELTResponseInput input{record.strUrl, record.strReqId, bytes,   record.strRcvHd,
                                  record.strFullurl, record.nStatus, record.strReason, headers};
    const Json::Value response = VELTComposeResponse(input, CURLE_OK, "transfer error %d: %s");
    VELTLogResponsePieces(response);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Token errors are kept in the settings store.
    veltfuzz::StartTv();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ParseReply<stHttpRequest>(bytes, true);
    ParseReply<stVeltHttpRequest>(bytes, false);
    return 0;
}
