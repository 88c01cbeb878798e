// Launching and terminating applications through the launcher, and the
// focused application. Any thread; no shared state (the walks fill
// caller-owned buffers).
#ifndef VELT_MEDIATOR_AUL_MEDIATOR_H
#define VELT_MEDIATOR_AUL_MEDIATOR_H

#include "VELTExport.h"

#include <aul.h>
#include <bundle.h>
#include <json/json.h>

#include <string>

#include "VELTAction.h"
#include "VELTCreateMessage.h"
#include "VELTSingleton.h"

class VELT_API CVELTAULMediator : public CVELTSingleton<CVELTAULMediator> {
    friend class CVELTSingleton<CVELTAULMediator>;

public:
    virtual ~CVELTAULMediator();

    Json::Value CallAulAPI(action& act);

    bool m_launchApp(std::string appId, bundle* args);
    bool m_launchAppEx(std::string appId, bundle* args);
    bool m_terminateApp(std::string appId);
    bool m_terminate();
    Json::Value m_getForegroundAppID();
    // A bundle of the string and string-array members of args, or nullptr.
    bundle* m_extractArguments(Json::Value& args);

    static int m_iterFunc(const aul_app_info* info, void* target);
    static int m_appPickerFn(const aul_app_info* info, void* buffer);

private:
    CVELTAULMediator();

    CVELTCreateMessage* m_pMessage;
};

#endif
