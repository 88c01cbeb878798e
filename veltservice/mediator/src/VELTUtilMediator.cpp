/*
 * Handles utility requests from the JSON action dispatcher. CallUtilAPI reads "func" and answers
 * each listener call with a fixed acknowledgement. Timer names and unknown names get a null value,
 * and "getVELTVersion" gets a version read from an XML file. A mutex-guarded list records
 * subscribers to the language key, and one store registration with m_VconfCB serves all of them,
 * withdrawn only when the list empties. m_VconfCB and m_TimerCB build event objects and hand them
 * to CVELTEventForwarder::Forward; the one-shot timer path also removes its GLib source and its
 * entry in m_vTimerList through the singleton.
 */
#include "VELTUtilMediator.h"

#include <glib.h>
#include <sys/syscall.h>
#include <tinyxml2.h>
#include <tzplatform_config.h>
#include <unistd.h>

#include <algorithm>

#include "VELTEventForwarder.h"
#include "VELTEnvelope.h"
#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTSettingsChange.h"
#include "VELTPlatformRead.h"

namespace {

// Setting key whose change notifications reach m_VconfCB; subscribe and unsubscribe both pass this
// key with the same callback, so the two calls address the same registration.
const char kLanguageKey[] = "db/menu_widget/language";
// Relative path, joined onto the TZ_SYS_ROOT directory by tzplatform_mkpath in m_getVELTVersion.
const char kVersionFile[] = "opt/usr/apps/dornapps/qix_root/Velt.xml";  // under TZ_SYS_ROOT
// Returned at every failure step of m_getVELTVersion, so the "rsp" of a version reply is never
// empty because of a read error.
const char kDefaultVersion[] = "1.00";

// Replies with VELTAnswer carrying 1 whatever the request holds; nothing is registered on this
// path.
Json::Value Acknowledge(const std::string& strFunc)
{
    VELT_LOGI("ret = %d", 1);
    return VELTAnswer(strFunc, 1);
}

// Gives the same null value that CallUtilAPI returns for an unknown name, so the caller cannot
// tell unsupported from unknown.
Json::Value NotSupported(const std::string&)
{
    VELT_LOGI("NOT SUPPORT");
    return Json::Value();
}

// Row of kUtilOperations: the name matched against "func" and a handler that builds its reply from
// that name alone.
struct UtilOperation {
    const char* szFunc;
    Json::Value (*pRun)(const std::string& strFunc);
};

// In the order the operation name is compared; "getVELTVersion" needs the request.
const UtilOperation kUtilOperations[] = {
    {"onLanguageChangeListener", Acknowledge},
    {"UnregistOnLanguageChangeListener", Acknowledge},
    {"setTimer", NotSupported},
    {"stopTimer", NotSupported},
    {"pauseTimer", NotSupported},
};

}  // namespace

CVELTUtilMediator::CVELTUtilMediator()
{
    VELT_LOGI("CVELTUtilMediator::CVELTUtilMediator IN");
}

CVELTUtilMediator::~CVELTUtilMediator()
{
    VELT_LOGI("CVELTUtilMediator::~CVELTUtilMediator IN");
}

Json::Value CVELTUtilMediator::CallUtilAPI(action& act)
{
    VELT_LOGI("CVELTUtilMediator::CallUtilAPI");
    const Json::Value jsonRequest = act.jsonRequest;
    std::string strFunc;
    // A missing or non-string "func" gets the shared func-error envelope rather than a null value.
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    VELT_LOGI("func = %s", strFunc.c_str());

    // The table is searched first; "getVELTVersion" sits outside it because its reply also echoes
    // the request's "id".
    if (const UtilOperation* operation = VELTFindOperation(kUtilOperations, strFunc)) {
        return operation->pRun(strFunc);
    }
    if (strFunc == "getVELTVersion") {
        const std::string strVersion = m_getVELTVersion();
        VELT_LOGI("strVersion = %s", strVersion.c_str());
        Json::Value jsonResult(Json::objectValue);
        jsonResult["req"] = strFunc;
        jsonResult["rsp"] = strVersion;
        jsonResult["id"] = getMemberValue(jsonRequest, "id");
        return jsonResult;
    }
    return Json::Value();
}

// Walks the first top-level Emp element, then its first Version child, then that child's text: a
// file holding <Emp><Version>2.10</Version></Emp> yields "2.10", and any missing step yields
// kDefaultVersion.
std::string CVELTUtilMediator::m_getVELTVersion()
{
    const char* pPath = tzplatform_mkpath(TZ_SYS_ROOT, kVersionFile);
    tinyxml2::XMLDocument doc;
    if (pPath == nullptr || doc.LoadFile(pPath) != tinyxml2::XML_SUCCESS) {
        VELT_LOGE("XML LoadFile Fail!");
        return kDefaultVersion;
    }
    const tinyxml2::XMLElement* pEmp = doc.FirstChildElement("Emp");
    if (pEmp == nullptr) {
        VELT_LOGI("get XML Emp node Fail!");
        return kDefaultVersion;
    }
    const tinyxml2::XMLElement* pVersion = pEmp->FirstChildElement("Version");
    if (pVersion == nullptr) {
        VELT_LOGI("get XML Version node Fail!");
        return kDefaultVersion;
    }
    const char* pVerText = pVersion->GetText();
    if (pVerText == nullptr) {
        VELT_LOGI("get XML pVerText Fail!");
        return kDefaultVersion;
    }
    return pVerText;
}

int CVELTUtilMediator::m_SubscribeKeyChanged(void* userData)
{
    // The lock covers both the registration and the list update, so two threads with the same
    // userData cannot both append it.
    std::lock_guard<std::mutex> lock(m_SubscribedKeyListMutex);
    VELT_LOGI("setOnChangeHandler, m_SubscribedKeyList size : %d", static_cast<int>(m_SubscribedKeyList.size()));
    // Registered on every call, before the list is consulted.
    int nRet = vconf_notify_key_changed(kLanguageKey, m_VconfCB, userData);
    // Duplicates are decided by pointer identity: a repeated userData is not added again, and that
    // call reports 0 whatever the registration returned.
    if (std::find(m_SubscribedKeyList.begin(), m_SubscribedKeyList.end(), userData) != m_SubscribedKeyList.end()) {
        VELT_LOGI("Already subscribed");
        nRet = 0;
    } else {
        m_SubscribedKeyList.push_back(userData);
    }
    VELT_LOGI("vconf_notify_key_changed(%s) ret = %d", kLanguageKey, nRet);
    return nRet;
}

// Returns 0 on every path; the result of withdrawing the registration is only logged.
int CVELTUtilMediator::m_UnsubscribeKeyChanged(void* userData)
{
    std::lock_guard<std::mutex> lock(m_SubscribedKeyListMutex);
    VELT_LOGI("unsetOnChangeHandler");
    auto found = std::find(m_SubscribedKeyList.begin(), m_SubscribedKeyList.end(), userData);
    if (found != m_SubscribedKeyList.end()) {
        m_SubscribedKeyList.erase(found);
    }
    // The store keeps one registration for all subscribers: withdrawing it
    // while others remain would silence them.
    if (!m_SubscribedKeyList.empty()) {
        VELT_LOGI("vconf_ignore_key_changed(%s) skipped, subscribers left : %d", kLanguageKey,
                  static_cast<int>(m_SubscribedKeyList.size()));
        return 0;
    }
    int nRet = vconf_ignore_key_changed(kLanguageKey, m_VconfCB);
    VELT_LOGI("vconf_ignore_key_changed(%s) ret = %d", kLanguageKey, nRet);
    return 0;
}

// Ignores userData and forwards a single event however many subscribers are listed; the thread id
// is logged because this runs on the store's notification thread.
void CVELTUtilMediator::m_VconfCB(keynode_t* keynode, void* userData)
{
    VELT_LOGI("CVELTUtilMediator::m_VconfCB std thread id: %ld", static_cast<long>(syscall(SYS_gettid)));
    const char* pKeyName = VELTChangedKeyName(keynode, "keyname is NULL", "keyname is NULL", true);
    if (pKeyName == nullptr) {
        return;
    }

    // Read afresh: the node may carry a value older than the store's.
    const VELTPlatformText language = VELTReadVconfString(kLanguageKey);
    Json::Value jsonEvent(Json::objectValue);
    jsonEvent["id"] = "UTILCallback";
    jsonEvent["rsp"]["stat"] = "ok";
    // A key that cannot be read gives -1 in place of the language text.
    jsonEvent["rsp"]["return"] = language.bPresent ? Json::Value(language.strValue) : Json::Value(-1);
    jsonEvent["rsp"]["key"] = pKeyName;
    jsonEvent["rsp"]["req"] = "onLanguageChangeListener";
    VELT_LOGI("strResponse = %s", VELTStyledJson(jsonEvent).c_str());
    CVELTEventForwarder::Forward(jsonEvent);
}

// A null argument and every other case return 1. For eType 1 the source is removed and pData freed
// before returning, so pData is not touched after that block.
int CVELTUtilMediator::m_TimerCB(void* timer)
{
    if (timer == nullptr) {
        VELT_LOGE("timer is NULL");
        return 1;
    }
    TIMER_DATA* pData = static_cast<TIMER_DATA*>(timer);
    VELT_LOGI("stData.eType : %d", pData->eType);
    VELT_LOGI("stData.hdl : %p", reinterpret_cast<void*>(static_cast<uintptr_t>(pData->hdl)));
    VELT_LOGI("stData.nDelay : %d", pData->nDelay);
    VELT_LOGI("stData.nTimerID : %d", pData->nTimerID);

    Json::Value jsonEvent(Json::objectValue);
    jsonEvent["id"] = "TimerCallback";
    jsonEvent["rsp"]["req"] = "setTimer";
    jsonEvent["rsp"]["timerID"] = pData->nTimerID;
    jsonEvent["rsp"]["type"] = pData->eType;
    jsonEvent["rsp"]["delay"] = pData->nDelay;
    VELT_LOGI("RETURN PRINT : %s", VELTStyledJson(jsonEvent).c_str());
    CVELTEventForwarder::Forward(jsonEvent);

    if (pData->eType == 1) {
        // Removing the source that is being dispatched is allowed; GLib drops
        // it once this callback returns, whatever it returns.
        g_source_remove(pData->hdl);
        // Goes through GetInstance because this callback is static; the entry is found by
        // nTimerID, and pData, a separate heap object, is freed next.
        GetInstance()->m_ClearTimerData(pData->nTimerID);
        delete pData;
    }
    return 1;
}

// Erases only the first entry whose id matches; returns true even when nothing matched, and takes
// no lock of its own.
bool CVELTUtilMediator::m_ClearTimerData(int nTimerID)
{
    auto found = std::find_if(m_vTimerList.begin(), m_vTimerList.end(),
                              [nTimerID](const TIMER_DATA& data) { return data.nTimerID == nTimerID; });
    if (found != m_vTimerList.end()) {
        VELT_LOGI("m_vTimerList.erase(iter) : %d", nTimerID);
        m_vTimerList.erase(found);
    }
    return true;
}
