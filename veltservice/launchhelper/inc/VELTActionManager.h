// Launches, updates and uninstalls applications through the web-application
// manager and the launcher. Stateless; any thread; no locks. The callbacks run
// on the manager's threads and touch no shared state.
#ifndef VELT_LAUNCHHELPER_ACTION_MANAGER_H
#define VELT_LAUNCHHELPER_ACTION_MANAGER_H

#include "VELTExport.h"

#include <json/json.h>
#include <was.h>

#include <string>

class CVELTLaunchHelper;

class VELT_API CVELTActionManager {
public:
    CVELTActionManager() {}

    // 0 launched; 1 unknown launch type; otherwise the platform's failure.
    int launchApp(std::string launchType, std::string appId, std::string callerId, std::string payload,
                  std::string contentId, std::string amazonType);
    // Throws when a bundle value is an object or an array.
    int launchNativeApp(std::string appId, const Json::Value& bundle);
    int updateApp(std::string appId);
    int uninstallApp(std::string appId);
    int moveStoreDetailPage(std::string appId);
    int moveUpdatePage(std::string appId);
    int showInsufficientPopup(std::string appId);
    int showConnectionGuide(std::string type);

    static void cb_launch_webapp(const char* app_id, was_notify_event_e type, int progress, int result,
                                 void* user_data);
    static void m_update_app_cb(const char* app_id, was_notify_event_e type, int progress, int result,
                                void* user_data);
    static void m_uninstall_app_cb(const char* app_id, was_notify_event_e type, int progress, int result,
                                   void* user_data);

private:
    // The platform's answer, or 1 for an unknown launch type.
    VELT_LOCAL int m_launchBy(const std::string& launchType, const std::string& appId, const std::string& callerId,
                   const std::string& payload, const std::string& contentId, const CVELTLaunchHelper& helper);
    void m_PrepareAppIdST(const std::string& appId, int type, was_app_id_s& st);
};

#endif
