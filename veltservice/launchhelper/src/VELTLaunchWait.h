// Launches under concurrency. CallAPI runs under the launch helper's lock; a
// launch that waits for the sign-in service (a screen, the identity query)
// steps out of the lock while it waits, so that other applications' launches
// go on, and takes its own stored launch back when it returns. Launch helper
// threads only; the objects here live on the calling thread's stack.
#ifndef VELT_LAUNCHHELPER_LAUNCH_WAIT_H
#define VELT_LAUNCHHELPER_LAUNCH_WAIT_H

#include <json/json.h>

#include <cstdint>
#include <mutex>
#include <string>

class CVELTLaunchHelper;

// Every member of the stored launch, as one value.
struct VELTStoredLaunch {
    Json::Value kpi;
    std::string strLaunchType;
    std::string strAppId;
    std::string strCallerId;
    std::string strContentId;
    std::string strAmazonType;
    std::string strPayload;
    std::string strPopup;
    int32_t nSelectedButton = 0;
    bool bShowUpdatePopup = true;
    bool bShowLoginPopup = true;
    bool bDoUpdate = true;
    std::string strLanguageCode;
    std::string strCountryCode;
    Json::Value jsonArguments;
    std::string strAwaitedPopup;
    uint64_t nSerial = 0;
};

// One CallAPI in progress on this thread: it holds the launch lock except
// while it waits, and remembers the newer launch it displaced on coming back.
class VELTLaunchCall {
public:
    VELTLaunchCall(CVELTLaunchHelper& helper, std::mutex& launchMutex);
    // Hands the stored launch back to a newer launch that came in while this
    // call waited, unless this call left a pop-up awaiting its reply.
    ~VELTLaunchCall();
    VELTLaunchCall(const VELTLaunchCall&) = delete;
    VELTLaunchCall& operator=(const VELTLaunchCall&) = delete;

    // The call in progress on this thread, or nullptr.
    static VELTLaunchCall* Current();

private:
    friend class VELTLaunchWait;
    CVELTLaunchHelper& m_helper;
    std::unique_lock<std::mutex> m_lock;
    bool m_bDisplaced = false;
    VELTStoredLaunch m_displaced;
};

// Scope of one wait: outside the launch lock. Without a call in progress (a
// check run directly) it does nothing.
class VELTLaunchWait {
public:
    explicit VELTLaunchWait(CVELTLaunchHelper& helper);
    ~VELTLaunchWait();
    VELTLaunchWait(const VELTLaunchWait&) = delete;
    VELTLaunchWait& operator=(const VELTLaunchWait&) = delete;

private:
    CVELTLaunchHelper& m_helper;
    VELTLaunchCall* m_pCall;
    VELTStoredLaunch m_saved;
};

#endif
