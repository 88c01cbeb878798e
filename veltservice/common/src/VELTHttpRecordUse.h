// What the engine and the two HTTP classes do with a request record besides
// filling it: the key its transfer is found by, and its release. Any thread.
#ifndef VELT_COMMON_HTTP_RECORD_USE_H
#define VELT_COMMON_HTTP_RECORD_USE_H

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "VELTHttpRequest.h"

// Transfers in flight are found by caller and request id: one caller's ids
// never name another caller's transfers.
using VELTTransferKey = std::pair<std::string, std::string>;

inline VELTTransferKey VELTKeyOf(const stHttpRequest& req)
{
    return {req.strCaller, req.strReqId};
}

// The library's own requests are never cancelled, and the channel-list
// helpers all send the same empty id: each transfer is its own key, so that no
// completion is dropped for sharing an id with another.
inline VELTTransferKey VELTKeyOf(const stVeltHttpRequest& req)
{
    return {std::string(), std::to_string(reinterpret_cast<uintptr_t>(&req))};
}

// Frees the header list, then the record.
template <class Record>
void VELTReleaseRecord(Record* pRecord)
{
    if (pRecord == nullptr) {
        return;
    }
    if (pRecord->pHeaderList != nullptr) {
        curl_slist_free_all(pRecord->pHeaderList);
    }
    delete pRecord;
}

template <class Record>
struct VELTRecordDeleter {
    void operator()(Record* pRecord) const { VELTReleaseRecord(pRecord); }
};

template <class Record>
using VELTRecordPtr = std::unique_ptr<Record, VELTRecordDeleter<Record>>;

#endif
