// HTTP requests the library makes for itself. Send: any thread; the reply
// text reaches the request's callback on this engine's worker thread. The
// engine is held by composition and used only through the members below.
#ifndef VELT_COMMON_INTERNAL_REST_MGR_H
#define VELT_COMMON_INTERNAL_REST_MGR_H

#include "VELTExport.h"

#include <json/json.h>

#include <cstddef>
#include <memory>
#include <string>

#include "VELTHttpRequest.h"
#include "VELTSingleton.h"

class CVELTHttpEngine;

class VELT_API CVELTInternalRestMgr : public CVELTSingleton<CVELTInternalRestMgr> {
    friend class CVELTSingleton<CVELTInternalRestMgr>;
    // The library's own callers send with a callback that carries a context.
    friend std::string VELTSendOwnRequest(const Json::Value& params,
                                          void (*pfnReply)(void* pContext, const std::string& strReply),
                                          void* pContext);

public:
    virtual ~CVELTInternalRestMgr();

    // params is the parameter object itself; "success" or "error".
    std::string Send(Json::Value params, void (*callback)(std::string));

    bool m_SetHeader(stVeltHttpRequest* req);

    // Hands a record to the worker; any thread. False (and the record
    // released) when the engine would not take it.
    bool m_WritePipe(stVeltHttpRequest* req);

    // Ends the worker's loop and waits for it; transfers in flight are dropped
    // without a reply. Any thread but the worker; idempotent.
    void StopWorker();

    // Fills headers, nStatus and strReason from the record's received header text.
    void m_GrepHeaderInfo(stVeltHttpRequest* req, Json::Value& headers);

    // A request that never became a transfer: its callback gets a failed "RestResponse".
    void m_SendFailRequest(stVeltHttpRequest* req, std::string reason);

    // Body and header text of a transfer, capped at 1 MiB each; userdata is the text to fill.
    static size_t m_WriteCallback(void* ptr, size_t size, size_t nmemb, void* userdata);

private:
    CVELTInternalRestMgr();

    VELT_LOCAL std::string m_Send(const Json::Value& params, void (*callback)(std::string),
                       void (*pfnReply)(void* pContext, const std::string& strReply), void* pContext);

    std::unique_ptr<CVELTHttpEngine> m_pEngine;
};

#endif
