// HTTP requests of applications and mediators. CallRestAPI: any thread; it
// fills a record, builds its headers and hands it to the engine's worker,
// where the reply becomes a "RestResponse" event. The engine (its worker,
// multi handle, maps and events) is held by composition and used only
// through the members below.
#ifndef VELT_MEDIATOR_REST_MEDIATOR_H
#define VELT_MEDIATOR_REST_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>

#include <cstddef>
#include <memory>
#include <string>

#include "VELTAction.h"
#include "VELTHttpRequest.h"
#include "VELTSingleton.h"

class CVELTHttpEngine;

class VELT_API CVELTRestMediator : public CVELTSingleton<CVELTRestMediator> {
    friend class CVELTSingleton<CVELTRestMediator>;

public:
    virtual ~CVELTRestMediator();

    // "success", "error" or "fail"; the reply comes later as an event.
    std::string CallRestAPI(action& act);

    // The next 8 transfers open fresh connections. Any thread.
    void ResetLibCurl();

    bool m_SetHeader(stHttpRequest* req, std::string caller);

    // Hands a record to the worker; any thread. False (and the record
    // released) when the engine would not take it.
    bool m_WritePipe(stHttpRequest* req);

    // Ends the worker's loop and waits for it; transfers in flight are dropped
    // without a response. Any thread but the worker; idempotent.
    void StopWorker();

    // Fills headers, nStatus and strReason from the record's received header text.
    void m_GrepHeaderInfo(stHttpRequest* req, Json::Value& headers);

    // A request that never became a transfer: a failed "RestResponse".
    void m_SendFailRequest(stHttpRequest* req, std::string reason);

    // Body and header text of a transfer, capped at 1 MiB each. The body's
    // userdata is the text to fill; the header's is the record, whose
    // "errorcode" lines of key-path requests set the token state.
    static size_t m_WriteCallback(void* ptr, size_t size, size_t nmemb, void* userdata);
    static size_t m_headerCallback(void* ptr, size_t size, size_t nmemb, void* userdata);

private:
    CVELTRestMediator();

    std::unique_ptr<CVELTHttpEngine> m_pEngine;
};

#endif
