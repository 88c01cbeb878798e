// Launches applications after the gating checks, and continues a stored launch
// when a pop-up answers. CallAPI: any thread; the stored launch is guarded by
// m_launchMutex, which a launch leaves while it waits for the sign-in service
// (see VELTLaunchWait). GetInstance: any thread; creation is serialised by
// m_instance_mutex.
#ifndef VELT_LAUNCHHELPER_LAUNCH_HELPER_H
#define VELT_LAUNCHHELPER_LAUNCH_HELPER_H

#include "VELTExport.h"

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "VELTAction.h"

struct VELTStoredLaunch;
class VELTLaunchCall;
class VELTLaunchWait;

class VELT_API CVELTLaunchHelper {
public:
    static CVELTLaunchHelper* GetInstance();

    Json::Value CallAPI(action& act);

    std::string AMAZON_APP_ID;
    std::string NETFLIX_APP_ID;
    Json::Value m_kpi;
    std::string m_strLaunchType;
    std::string m_strAppId;
    std::string m_strCallerId;
    std::string m_strContentId;
    std::string m_strAmazonType;
    std::string m_strPayload;
    std::string m_strPopup;
    int32_t m_nSelectedButton;
    bool m_bShowUpdatePopup;
    bool m_bShowLoginPopup;
    bool m_bDoUpdate;
    std::string m_strLanguageCode;
    std::string m_strCountryCode;

    // Entry stages (VELTLaunchHelper.cpp).
    void m_init();
    std::string m_GetAppIdByTitle(std::string title);
    Json::Value m_checkPopupLogic(const std::string& popup, int button, bool* pContinue);

    // Gating checks (VELTLaunchChecks.cpp). 0 passes; an object stops.
    Json::Value m_checkLogic(std::string launchType, std::string appId, std::string callerId, std::string payload,
                             std::string contentId, std::string amazonType);
    Json::Value m_checkSigninProcess(bool needLogin, bool adultOnly);
    Json::Value m_checkLogin();
    Json::Value m_checkCertification();
    Json::Value m_checkUpdate(bool needUpdate, uint64_t appSize);
    Json::Value m_checkGameTncAgree(bool premiumGame);
    bool m_SkipCheckSSO();

    // Payloads and launch wrappers (VELTLaunchPayload.cpp).
    std::string m_makePayload(std::string appId, std::string contentId, std::string amazonType);
    std::string m_makeYouTubePayload(std::string appId, std::string contentId);
    std::string m_makeAmazonPayload(std::string contentId, std::string amazonType);
    std::string m_makeNetflixPayload(std::string contentId);
    std::string m_makeWebAppPayload(std::string appId, std::string contentId);
    Json::Value m_launchApp(std::string launchType, std::string appId, std::string callerId, std::string payload,
                            std::string contentId, std::string amazonType);
    Json::Value m_launchNativeApp(std::string appId, const Json::Value& bundle);
    Json::Value m_moveDetailPage(std::string appId);

private:
    friend class VELTLaunchCall;
    friend class VELTLaunchWait;

    CVELTLaunchHelper();

    VELT_LOCAL Json::Value m_callAPI(action& act);
    VELT_LOCAL VELTStoredLaunch m_saveLaunch() const;
    VELT_LOCAL void m_restoreLaunch(const VELTStoredLaunch& stored);

    // Reads the launch request into the stored launch; a stopping result, or 0.
    VELT_LOCAL Json::Value m_readLaunchRequest(const Json::Value& request);
    VELT_LOCAL Json::Value m_settlePayload();
    VELT_LOCAL Json::Value m_runLaunchStage();
    VELT_LOCAL Json::Value m_popupReply(const Json::Value& request, const std::string& popup);
    VELT_LOCAL Json::Value m_finish(Json::Value result, bool bClosePopup);
    void exitpopup();

    Json::Value m_jsonArguments;  // arguments of the stored launch (the native bundle lives here)
    // The pop-up shown for the stored launch whose reply is still awaited
    // ("LOGIN", "UPDATE", "TERMINATE"), or empty: only that reply may act.
    std::string m_strAwaitedPopup;
    uint64_t m_nLaunchSerial = 0;  // which launch request stored the launch
    std::mutex m_launchMutex;

    static std::atomic<CVELTLaunchHelper*> m_pVeltLaunchHelper;
    VELT_LOCAL static std::mutex m_instance_mutex;
};

#endif
