/*
 * Lets a launch call step out of the launch lock while it waits. The call takes the lock and
 * registers itself for its thread. A wait saves the stored launch and unlocks, then relocks, sets
 * aside any newer launch and restores its own.
 */
#include "VELTLaunchWait.h"

#include "VELTLaunchHelper.h"
#include "VELTLog.h"

namespace {

thread_local VELTLaunchCall* tl_pCurrentCall = nullptr;

}  // namespace

VELTLaunchCall::VELTLaunchCall(CVELTLaunchHelper& helper, std::mutex& launchMutex)
    : m_helper(helper), m_lock(launchMutex)
{
    tl_pCurrentCall = this;
}

VELTLaunchCall::~VELTLaunchCall()
{
    // This body runs before m_lock is destroyed, so this restore still happens under the lock.
    if (m_bDisplaced && m_helper.m_strAwaitedPopup.empty()) {
        VELT_LOGI("[CVELTLaunchHelper] launch of [%s] stored again", m_displaced.strAppId.c_str());
        m_helper.m_restoreLaunch(m_displaced);
    }
    tl_pCurrentCall = nullptr;
}

VELTLaunchCall* VELTLaunchCall::Current()
{
    return tl_pCurrentCall;
}

VELTLaunchWait::VELTLaunchWait(CVELTLaunchHelper& helper) : m_helper(helper), m_pCall(VELTLaunchCall::Current())
{
    // A nested wait finds the lock already released and does nothing.
    if (m_pCall == nullptr || !m_pCall->m_lock.owns_lock()) {
        m_pCall = nullptr;
        return;
    }
    m_saved = m_helper.m_saveLaunch();
    m_pCall->m_lock.unlock();
}

VELTLaunchWait::~VELTLaunchWait()
{
    if (m_pCall == nullptr) {
        return;
    }
    m_pCall->m_lock.lock();
    if (m_helper.m_nLaunchSerial != m_saved.nSerial) {
        // Another request stored its launch meanwhile; this call goes on with its own.
        m_pCall->m_displaced = m_helper.m_saveLaunch();
        m_pCall->m_bDisplaced = true;
    }
    m_helper.m_restoreLaunch(m_saved);
}
