// HTTP requests of applications and mediators. CallRestAPI: any thread; it
// fills a record, builds its headers and hands it to the engine's worker,
// where the reply becomes a "RestResponse" event.
#ifndef VELT_MEDIATOR_REST_MEDIATOR_H
#define VELT_MEDIATOR_REST_MEDIATOR_H

#include <string>

#include "VELTAction.h"
#include "VELTHttpEngine.h"
#include "VELTSingleton.h"

class CVELTRestMediator : public CVELTSingleton<CVELTRestMediator>, public CVELTHttpEngine<stHttpRequest> {
    friend class CVELTSingleton<CVELTRestMediator>;

public:
    virtual ~CVELTRestMediator();

    // "success", "error" or "fail"; the reply comes later as an event.
    std::string CallRestAPI(action& act);

    // The next 8 transfers open fresh connections. Any thread.
    void ResetLibCurl();

    bool m_SetHeader(stHttpRequest* req, std::string caller);

private:
    CVELTRestMediator() = default;
};

#endif
