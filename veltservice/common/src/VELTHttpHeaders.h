// What the engines put on the wire besides the body: the platform client
// headers, the caller's own header lines, and the URL a record resolves to.
// Header building runs on the caller's thread, URL resolution on the worker.
#ifndef VELT_COMMON_HTTP_HEADERS_H
#define VELT_COMMON_HTTP_HEADERS_H

#include <curl/curl.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "VELTLog.h"

// The library's own version, sent in the client header.
extern const char* const kVELTServiceVersion;

struct VELTHeaderRequest {
    bool bApplicationEngine;     // adds "X-Vd-Caller"; PSID or DUID instead of the lower-case psid
    const std::string& strCaller;
    bool bUsePSID;
    const std::string& strClientVer;
};

// One rule for every value that goes into a request header, whoever gave it
// (the caller, the platform, a setting): no control character (C0 or DEL), so
// no value can end its line and start a header of its own.
bool VELTIsHeaderSafe(const std::string& strText);

// Frees *pList and builds the platform headers anew, in their fixed order.
// False (and the request must not be sent) when a value breaks the rule above.
bool VELTBuildPlatformHeaders(const VELTHeaderRequest& request, curl_slist** pList);

// The common part of both engines' m_SetHeader: false for a null record and
// for a value that may not go into a header (the request is then refused); a
// record without bSmartTVHeader keeps its header list untouched.
template <class Record>
bool VELTSetRecordHeaders(Record* req, bool bApplicationEngine, const std::string& strCaller)
{
    VELT_LOGI("m_SetHeader IN");
    if (req == nullptr) {
        VELT_LOGI("req is null, return");
        return false;
    }
    VELT_LOGI("bSmartTVHeader = %d", req->bSmartTVHeader ? 1 : 0);
    if (req->bSmartTVHeader) {
        return VELTBuildPlatformHeaders(
            VELTHeaderRequest{bApplicationEngine, strCaller, req->bUsePSID, req->strClientVer}, &req->pHeaderList);
    }
    return true;
}

// Appends each string of headerList after the platform headers; other
// elements are skipped. Appended lines go to *pKept too. False, and the request
// must be refused, when a line breaks the header rule.
bool VELTAppendCallerHeaders(const Json::Value& headerList, curl_slist** pList, std::vector<std::string>* pKept);

struct VELTUrlRequest {
    const std::string& strUrl;
    const std::string& strParam;
    bool bSmartTVHeader;   // strUrl is a key path
    bool bTagAndVendor;    // key paths gain the target-group tag and vendor code
};

// The full URL, or false with the failure reason: "the url is illegal" or
// "fail to get the gpmurl".
bool VELTResolveUrl(const VELTUrlRequest& request, std::string* pFullUrl, std::string* pReason);

#endif
