// Request records of the two HTTP engines. A record is filled on the caller's
// thread and belongs to the engine's worker once its address is in the pipe.
// The library releases a record, header list included, once its transfer ends.
#ifndef VELT_COMMON_HTTP_REQUEST_H
#define VELT_COMMON_HTTP_REQUEST_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// libcurl's header list; the records only hold it, the library builds and frees it.
struct curl_slist;

// One request of the applications' engine.
struct stHttpRequest {
    std::string strUrl;            // URL, or key path when bSmartTVHeader is set
    std::string strMethod = "GET";
    std::string strParam;          // query string, without "?"
    std::string strReqId = "-1";
    curl_slist* pHeaderList = nullptr;
    int32_t nRetry = 3;            // stored only
    int32_t nConnectTimeOut = 10;  // seconds
    int32_t nTimeOut = 10;         // seconds
    bool bSmartTVHeader = true;
    bool bUsePSID = false;
    std::string strClientVer;
    int32_t nStatus = 200;
    std::string strReason = "OK";
    std::string strBody;
    std::string strRcvBody;
    std::string strRcvHd;
    std::string strFullurl;
    int32_t nReqType = 1;          // 1 send, 2 cancel
    std::string strReqUrlKey;      // stored and logged only
    std::string strCaller;         // the application that sent or cancels it
    std::shared_ptr<void> pSlot;   // the caller's in-flight slot, given back with the record
};

// One request the library makes for itself; the reply text goes to pfnCallback.
struct stVeltHttpRequest {
    std::string strUrl;
    std::string strMethod = "GET";
    std::string strParam;
    std::string strReqId = "-1";
    curl_slist* pHeaderList = nullptr;
    int32_t nRetry = 3;
    int32_t nConnectTimeOut = 10;  // seconds, as the caller gave them
    bool bSmartTVHeader = true;
    bool bUsePSID = false;
    std::string strClientVer;
    int32_t nStatus = 200;
    std::string strReason = "OK";
    std::string strBody;
    std::string strRcvBody;
    std::string strRcvHd;
    std::string strFullurl;
    std::vector<std::string> vecHeaders;  // the caller's header lines, as sent
    void (*pfnCallback)(std::string) = nullptr;
    int32_t nReqType = 1;
};

#endif
