/*
 * Holds the TV-service proxies one component uses: source control, service navigation and service.
 * m_create makes the source control and navigation for the main profile and records each as both
 * the main and the working pointer; the m_check methods remake a null working proxy for the
 * profile of m_nWindow, and the accessors hand out pointers read under m_proxyMutex. The tune,
 * source and mode helpers build on these, so a check runs before an accessor's pointer is used.
 * The destructor compares main and working pointers so that each proxy is destroyed once.
 */
#include "VELTTVSProxyHolder.h"

#include "VELTChannelNumber.h"
#include "VELTLog.h"

// Only the pointer is stored, so the text must outlive the holder; m_create logs it when the main
// source control cannot be made.
CVELTTVSProxyHolder::CVELTTVSProxyHolder(const char* createSourceFailText)
    : m_pCreateSourceFailText(createSourceFailText)
{
}

CVELTTVSProxyHolder::~CVELTTVSProxyHolder()
{
    // A working proxy made again on use differs from the main one; each is
    // destroyed exactly once.
    if (m_pServiceNavigation != nullptr) {
        TVServiceAPI::DestroyServiceNavigation(m_pServiceNavigation);
    }
    if (m_pMainServiceNavigation != nullptr && m_pMainServiceNavigation != m_pServiceNavigation) {
        TVServiceAPI::DestroyServiceNavigation(m_pMainServiceNavigation);
    }
    if (m_pSourceControl != nullptr) {
        TVServiceAPI::DestroySourceControl(m_pSourceControl);
    }
    if (m_pMainSourceControl != nullptr && m_pMainSourceControl != m_pSourceControl) {
        TVServiceAPI::DestroySourceControl(m_pMainSourceControl);
    }
    // Runs last, after every proxy this destructor releases.
    TVServiceAPI::Destroy();
}

int CVELTTVSProxyHolder::m_profileOfWindow() const
{
    // Window 0 is the main profile; any other value, negative included, is the sub profile.
    return m_nWindow == 0 ? PROFILE_MAIN : PROFILE_SUB;
}

bool CVELTTVSProxyHolder::m_create()
{
    std::lock_guard<std::mutex> lock(m_proxyMutex);
    bool bResult = true;
    ISourceControl* pSource = nullptr;
    // Both creations are attempted even when the first fails, so one failure still leaves the
    // other proxy in place; the result is false if either failed.
    if (TVServiceAPI::CreateSourceControl(PROFILE_MAIN, 0, pSource) != 0 || pSource == nullptr) {
        VELT_LOGE("%s", m_pCreateSourceFailText);
        pSource = nullptr;
        bResult = false;
    }
    IServiceNavigation* pNavigation = nullptr;
    if (TVServiceAPI::CreateServiceNavigation(PROFILE_MAIN, 0, pNavigation) != 0 || pNavigation == nullptr) {
        VELT_LOGE("TVS CreateServiceNavigation fail!");
        pNavigation = nullptr;
        bResult = false;
    }
    // Main and working pointers start equal; a failed creation stores nullptr in both, leaving the
    // lazy checks to retry.
    m_pMainSourceControl = pSource;
    m_pMainServiceNavigation = pNavigation;
    m_pSourceControl = pSource;
    m_pServiceNavigation = pNavigation;
    // The window is reset to 0, so later remakes use the main profile.
    m_nWindow = 0;
    return bResult;
}

bool CVELTTVSProxyHolder::m_checkSourceControlproxy()
{
    std::lock_guard<std::mutex> lock(m_proxyMutex);
    // The lock is held across creation, so two threads that find the pointer null make only one
    // proxy.
    if (m_pSourceControl != nullptr) {
        return true;
    }
    VELT_LOGE("src_ctrl_proxy is NULL, eWindow =%d", m_nWindow);
    ISourceControl* pSource = nullptr;
    // A failed remake leaves the pointer null, so the next check tries again.
    if (TVServiceAPI::CreateSourceControl(m_profileOfWindow(), 0, pSource) != 0 || pSource == nullptr) {
        VELT_LOGE("src_ctrl_proxy create fails!!");
        return false;
    }
    m_pSourceControl = pSource;
    return true;
}

bool CVELTTVSProxyHolder::m_checkServiceNavigationproxy()
{
    std::lock_guard<std::mutex> lock(m_proxyMutex);
    if (m_pServiceNavigation != nullptr) {
        return true;
    }
    VELT_LOGE("svc_navi_proxy is NULL, t_eWindow =%d", m_nWindow);
    IServiceNavigation* pNavigation = nullptr;
    if (TVServiceAPI::CreateServiceNavigation(m_profileOfWindow(), 0, pNavigation) != 0 || pNavigation == nullptr) {
        VELT_LOGE("svc_navi_proxy create fails!!");
        return false;
    }
    m_pServiceNavigation = pNavigation;
    return true;
}

bool CVELTTVSProxyHolder::m_checkServiceproxy()
{
    std::lock_guard<std::mutex> lock(m_proxyMutex);
    // m_create does not make the service proxy; this check is the only place here that does.
    if (m_pService != nullptr) {
        return true;
    }
    VELT_LOGE("service_proxy is NULL");
    IService* pService = nullptr;
    if (TVServiceAPI::CreateService(pService) != 0 || pService == nullptr) {
        VELT_LOGE("service_proxy create fails!!");
        return false;
    }
    m_pService = pService;
    return true;
}

bool CVELTTVSProxyHolder::m_checkTuneProxies(const char* szNoService, const char* szNoSource,
                                            const char* szNoNavigation)
{
    // Checked in this order, stopping at the first failure with that caller's text; proxies made
    // before the failure are kept.
    if (!m_checkServiceproxy()) {
        VELT_LOGE("%s", szNoService);
        return false;
    }
    if (!m_checkSourceControlproxy()) {
        VELT_LOGE("%s", szNoSource);
        return false;
    }
    if (!m_checkServiceNavigationproxy()) {
        VELT_LOGE("%s", szNoNavigation);
        return false;
    }
    return true;
}

bool CVELTTVSProxyHolder::m_findOptimumService(int nMajor, int nMinor, const char* szNotFound, TCService& service,
                                               TCServiceId& serviceId)
{
    // Numbers VELTIsChannelNumber rejects return false without any log.
    if (!VELTIsChannelNumber(nMajor, nMinor)) {
        return false;
    }
    TCCriteriaHelper criteria;
    criteria.Fetch(SERVICE_DATA_SERVICE_ID);
    // Major and minor are narrowed to unsigned short only after the validity check.
    if (!TCNavigationModeHelper::GetOptimumCriteria(static_cast<unsigned short>(nMajor),
                                                    static_cast<unsigned short>(nMinor), criteria, 0)) {
        return false;
    }
    TCServiceData data;
    // The navigation pointer comes straight from the accessor without a check, so callers make it
    // exist first, for example through m_checkTuneProxies.
    if (m_ServiceNavigation()->GetOptimumService(criteria, data, service) < 1) {
        VELT_LOGE("%s", szNotFound);
        return false;
    }
    // A service found without an id still counts as found, with serviceId set to
    // TC_SERVICE_ID_INVALID.
    if (!data.Get(SERVICE_DATA_SERVICE_ID, serviceId)) {
        serviceId = TC_SERVICE_ID_INVALID;
    }
    return true;
}

ISourceControl* CVELTTVSProxyHolder::m_SourceControl() const
{
    // The lock covers only the read; the pointer returned is used without it.
    std::lock_guard<std::mutex> lock(m_proxyMutex);
    return m_pSourceControl;
}

IServiceNavigation* CVELTTVSProxyHolder::m_ServiceNavigation() const
{
    std::lock_guard<std::mutex> lock(m_proxyMutex);
    return m_pServiceNavigation;
}

IService* CVELTTVSProxyHolder::m_Service() const
{
    std::lock_guard<std::mutex> lock(m_proxyMutex);
    return m_pService;
}

bool CVELTTVSProxyHolder::m_getCurrentTVSource(ESource& eSource)
{
    if (!m_checkSourceControlproxy()) {
        VELT_LOGE("SourceControlproxy is NULL");
        return false;
    }
    ISourceControl* pSource = m_SourceControl();
    VELT_LOGI("GetSourceState start");
    ESourceState eCurrentSourceState = SOURCE_STATE_NONE;
    // Only a result of exactly 1 counts here, while GetCurrentSource below accepts any result of 1
    // or more.
    if (pSource->GetSourceState(eCurrentSourceState) != 1) {
        VELT_LOGE("Get GetSourceState failed");
        VELT_LOGE("TVS is not active");
        return false;
    }
    // A query that succeeds but reports no source state is also taken as an inactive TV service.
    if (eCurrentSourceState == SOURCE_STATE_NONE) {
        VELT_LOGE("Get GetSourceState success and eCurrentSourceState = SOURCE_STATE_NONE");
        VELT_LOGE("TVS is not active");
        return false;
    }
    if (pSource->GetCurrentSource(eSource) < 1) {
        VELT_LOGE("GetCurrentSourceInfo failed");
        return false;
    }
    return true;
}

bool CVELTTVSProxyHolder::m_setSourceOnly(ESource eSource, const std::string& appId)
{
    // Accepts 0 through SOURCE_TYPE_MAX inclusive.
    if (static_cast<int>(eSource) < 0 || static_cast<int>(eSource) > SOURCE_TYPE_MAX) {
        VELT_LOGE("SetSource failed eTVSource= %d is invalid", static_cast<int>(eSource));
        return false;
    }
    ISourceControl* pSource = m_SourceControl();
    if (pSource == nullptr) {
        VELT_LOGE("src_ctrl_proxy = NULL");
        return false;
    }
    VELT_LOGI("begin to set source!!!");
    VELT_LOGI("eTVSource = %d, appId = %s", static_cast<int>(eSource), appId.c_str());
    // Any result of 0 or above counts as success.
    return pSource->SetSource(eSource, "NoAppId") >= 0;
}

void CVELTTVSProxyHolder::m_alignTvMode(const TSTvMode& current, int nAntennaMode, int nServiceMode)
{
    VELT_LOGI("!!!!!!!! RemoteContentConfig[dbAntennaMode] %d ", nAntennaMode);
    VELT_LOGI("!!!!!!!! RemoteContentConfig[dbServiceMode] %d ", nServiceMode);
    // Nothing is sent when both modes already match the current ones.
    if (current.antennaMode == nAntennaMode && current.serviceMode == nServiceMode) {
        return;
    }
    IServiceNavigation* pNavigation = m_ServiceNavigation();
    // A failure is only logged; the caller gets no result.
    if (pNavigation == nullptr || pNavigation->SetTvMode(TSTvMode(nAntennaMode, nServiceMode), "") < 1) {
        VELT_LOGE("Failed to SetTvMode!!!");
        return;
    }
    VELT_LOGI("Success to SetTvMode!!!");
}
