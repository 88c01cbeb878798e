// Home-screen room, capture-file deletion, the service version and per-
// application connection counts. Any thread; the count map is guarded by its
// mutex, everything else is read afresh from the file system on each call.
#ifndef VELT_MEDIATOR_VDUTIL_MEDIATOR_H
#define VELT_MEDIATOR_VDUTIL_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "VELTAction.h"
#include "VELTSingleton.h"

class VELT_API CVELTVDUtilMediator : public CVELTSingleton<CVELTVDUtilMediator> {
    friend class CVELTSingleton<CVELTVDUtilMediator>;

public:
    virtual ~CVELTVDUtilMediator();

    Json::Value CallVDUtilAPI(action& act);

    void m_UpdateRerivudoConnectCount(std::string appID);
    int32_t m_GetRerivudoConnectCount(std::string appID);
    bool m_IsExistAppID(std::string appID);

    std::string m_GetRerivudoVersion();
    // Removes params["filePath"], only when it lies inside the capture directory.
    bool m_DeleteCaptureFile(const Json::Value& params);
    // Empties the capture directory of its captures, or creates it.
    void m_resetInternalCapturePath();

private:
    CVELTVDUtilMediator();

    VELT_LOCAL Json::Value m_IsAvailableAddToHome(const Json::Value& params);

    std::map<std::string, int32_t> m_mapConnectCount;
    std::mutex m_mapConnectCountMutex;
};

#endif
