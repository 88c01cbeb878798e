// HTTP requests the library makes for itself. Send: any thread; the reply
// text reaches the request's callback on this engine's worker thread.
#ifndef VELT_COMMON_INTERNAL_REST_MGR_H
#define VELT_COMMON_INTERNAL_REST_MGR_H

#include <json/json.h>

#include <string>

#include "VELTHttpEngine.h"
#include "VELTSingleton.h"

class CVELTInternalRestMgr : public CVELTSingleton<CVELTInternalRestMgr>,
                             public CVELTHttpEngine<stVeltHttpRequest> {
    friend class CVELTSingleton<CVELTInternalRestMgr>;

public:
    virtual ~CVELTInternalRestMgr();

    // params is the parameter object itself; "success" or "error".
    std::string Send(Json::Value params, void (*callback)(std::string));

    bool m_SetHeader(stVeltHttpRequest* req);

private:
    CVELTInternalRestMgr() = default;
};

#endif
