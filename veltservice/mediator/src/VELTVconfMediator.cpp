/*
 * Answers JSON requests that read or write typed keys of the vconf settings store, and turns store
 * change notifications into JSON events. CallVconfAPI reads "func" and "params.key" and looks the
 * name up in kVconfOperations. Outcome then runs that row's getter, or, for writes, checks
 * VELTMayWriteSetting before running its setter, and VELTAnswer wraps the result.
 * m_SubscribeKeyChanged and m_UnsubscribeKeyChanged keep m_SubscribedKeyList of (key, user data)
 * pairs under m_SubscribedKeyListMutex and register or drop m_VconfCB with the store. m_VconfCB
 * builds a "VconfCallback" event and hands it to CVELTEventForwarder.
 */
#include "VELTVconfMediator.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "VELTCallerPolicy.h"
#include "VELTEventForwarder.h"
#include "VELTEnvelope.h"
#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTSettingsChange.h"
#include "VELTPlatformRead.h"

namespace {

// A failed read answers the string "error" instead of a number, so callers tell failure apart only
// by the JSON type; a stored 0 comes back as integer 0.
Json::Value GetInt(const std::string& strKey)
{
    int nValue = 0;
    int nRet = vconf_get_int(strKey.c_str(), &nValue);
    if (nRet != VCONF_OK) {
        VELT_LOGE("vconf_get_int(%s) fail, ret = %d", strKey.c_str(), nRet);
        return "error";
    }
    return nValue;
}

// Any nonzero stored value answers true, so this answer is a JSON bool, unlike the 0 or 1 that
// KeyNodeValue reports for the same key.
Json::Value GetBool(const std::string& strKey)
{
    int nValue = 0;
    int nRet = vconf_get_bool(strKey.c_str(), &nValue);
    if (nRet != VCONF_OK) {
        VELT_LOGE("vconf_get_bool(%s) fail, ret = %d", strKey.c_str(), nRet);
        return "error";
    }
    return nValue != 0;
}

Json::Value GetDbl(const std::string& strKey)
{
    double dValue = 0;
    int nRet = vconf_get_dbl(strKey.c_str(), &dValue);
    if (nRet != VCONF_OK) {
        VELT_LOGE("vconf_get_dbl(%s) fail, ret = %d", strKey.c_str(), nRet);
        return "error";
    }
    return dValue;
}

// Presence is judged by bPresent, not by the text, so a present empty string answers "" rather
// than "error".
Json::Value GetStr(const std::string& strKey)
{
    const VELTPlatformText value = VELTReadVconfString(strKey.c_str());
    if (!value.bPresent) {
        VELT_LOGE("vconf_get_str(%s) fail", strKey.c_str());
        return "error";
    }
    return value.strValue;
}

// Maps a store return code to "success" or "error"; strCall only names the function in the log
// line.
Json::Value SetOutcome(const char* strCall, const std::string& strKey, int nRet)
{
    if (nRet != VCONF_OK) {
        VELT_LOGE("%s(%s) fail, ret = %d", strCall, strKey.c_str(), nRet);
        return "error";
    }
    return "success";
}

// When "value" does not convert to an integer, the setter answers "params error" and never touches
// the store; otherwise the store's return code decides the answer. The other three setters follow
// the same pattern for their types.
Json::Value SetInt(const std::string& strKey, const Json::Value& jsonValue)
{
    int nValue = 0;
    if (!getIntData(jsonValue, &nValue)) {
        VELT_LOGE("the type of value is not integer");
        return "params error";
    }
    return SetOutcome("vconf_set_int", strKey, vconf_set_int(strKey.c_str(), nValue));
}

Json::Value SetBool(const std::string& strKey, const Json::Value& jsonValue)
{
    bool bValue = false;
    if (!getBoolData(jsonValue, &bValue)) {
        VELT_LOGE("the type of value is not boolean");
        return "params error";
    }
    return SetOutcome("vconf_set_bool", strKey, vconf_set_bool(strKey.c_str(), bValue ? 1 : 0));
}

Json::Value SetDbl(const std::string& strKey, const Json::Value& jsonValue)
{
    double dValue = 0;
    if (!getDoubleData(jsonValue, &dValue)) {
        VELT_LOGE("the type of value is not double");
        return "params error";
    }
    return SetOutcome("vconf_set_dbl", strKey, vconf_set_dbl(strKey.c_str(), dValue));
}

Json::Value SetStr(const std::string& strKey, const Json::Value& jsonValue)
{
    std::string strValue;
    if (!getStringData(jsonValue, &strValue)) {
        VELT_LOGE("the type of value is not string");
        return "params error";
    }
    return SetOutcome("vconf_set_str", strKey, vconf_set_str(strKey.c_str(), strValue.c_str()));
}

// Ignores key and value and always answers 1.
Json::Value AnswerOne(const std::string&, const Json::Value&)
{
    return 1;
}

// In every row of kVconfOperations exactly one of pGet and pSet is set, and Outcome relies on that
// by calling pSet whenever pGet is null.
struct VconfOperation {
    const char* szFunc;
    Json::Value (*pGet)(const std::string& strKey);
    Json::Value (*pSet)(const std::string& strKey, const Json::Value& jsonValue);
    bool bWrites;  // changes the store: the caller must be allowed to write the key
};

// In the order the operation name is compared.
const VconfOperation kVconfOperations[] = {
    {"vconf_get_int", GetInt, nullptr, false},
    {"vconf_get_bool", GetBool, nullptr, false},
    {"vconf_get_dbl", GetDbl, nullptr, false},
    {"vconf_get_str", GetStr, nullptr, false},
    {"vconf_set_int", nullptr, SetInt, true},
    {"vconf_set_bool", nullptr, SetBool, true},
    {"vconf_set_dbl", nullptr, SetDbl, true},
    {"vconf_set_str", nullptr, SetStr, true},
    // Subscriptions are made by the host directly; these only acknowledge.
    {"setOnChangeHandler", nullptr, AnswerOne, false},
    {"unsetOnChangeHandler", nullptr, AnswerOne, false},
};

// What the operation answers; the caller must be allowed to write what it changes.
Json::Value Outcome(const VconfOperation& operation, const action& act, const std::string& strKey,
                    const Json::Value& jsonParams)
{
    // Getters run before and without the write check, so a read needs no permission for the key.
    if (operation.pGet != nullptr) {
        return operation.pGet(strKey);
    }
    // Only rows with bWrites are checked; the two subscription rows skip it. A refused write
    // answers "error", the same text as a failed store call.
    if (operation.bWrites && !VELTMayWriteSetting(act.strCaller, strKey)) {
        return "error";
    }
    // "value" is read from params for the acknowledgement rows too, but their handler ignores it.
    return operation.pSet(strKey, getMemberValue(jsonParams, "value"));
}

// An empty key never matches, not even another empty key; a match needs the same key and the same
// user-data pointer.
bool SameSubscription(const VCONF_CB_HDL& entry, const std::string& strKey, void* pUserData)
{
    return !entry.strKey.empty() && !strKey.empty() && entry.strKey == strKey && entry.pUserData == pUserData;
}

// Strings, ints and doubles keep their type; a null string or any other store type becomes -1.
Json::Value KeyNodeValue(keynode_t* keynode)
{
    switch (vconf_keynode_get_type(keynode)) {
    case VCONF_TYPE_STRING: {
        const char* pValue = vconf_keynode_get_str(keynode);
        return pValue != nullptr ? Json::Value(pValue) : Json::Value(-1);
    }
    case VCONF_TYPE_INT:
        return vconf_keynode_get_int(keynode);
    case VCONF_TYPE_DOUBLE:
        return vconf_keynode_get_dbl(keynode);
    case VCONF_TYPE_BOOL:
        // Notifications report booleans as 0 or 1, unlike vconf_get_bool answers.
        return vconf_keynode_get_bool(keynode) != 0 ? 1 : 0;
    default:
        return -1;
    }
}

}  // namespace

CVELTVconfMediator::~CVELTVconfMediator()
{
    VELT_LOGI("CVELTVconfMediator::~CVELTVconfMediator");
}

// A missing or non-text "func" answers the func error envelope, a non-string "key" answers "params
// error", and an unknown name answers -1, each under the requested name. A found operation answers
// under the table's static szFunc.
Json::Value CVELTVconfMediator::CallVconfAPI(action& act)
{
    VELT_LOGI("CVELTVconfMediator::CallVconfAPI IN");
    const Json::Value& jsonRequest = act.jsonRequest;

    // Views text inside act.jsonRequest, so it stays valid only while that request is unchanged.
    std::string_view strFunc;  // the request's own text
    if (!VELTReadText(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    // Read in place: a key of anything but an object is null.
    const Json::Value& jsonParams = getMemberValue(jsonRequest, "params");
    std::string strKey;
    if (!getStringData(getMemberValue(jsonParams, "key"), &strKey)) {
        return VELTAnswer(strFunc, "params error");
    }
    VELT_LOGI("strFunc : %s", strFunc.data());
    VELT_LOGI("strKey : %s", strKey.c_str());

    const VconfOperation* operation = VELTFindOperation(kVconfOperations, strFunc);
    if (operation == nullptr) {
        return VELTAnswer(strFunc, -1);
    }
    return VELTAnswer(Json::StaticString(operation->szFunc), Outcome(*operation, act, strKey, jsonParams));
}

// Ignores its request and answers a null JSON value.
Json::Value CVELTVconfMediator::CallVconfAPI2(Json::Value request)
{
    return Json::Value();
}

// The store registration happens under the list mutex, so it stays ordered with unsubscribe calls.
// When the (key, userData) pair is already listed, the answer is 0 whatever the registration
// returned.
int CVELTVconfMediator::m_SubscribeKeyChanged(std::string key, void* userData)
{
    std::lock_guard<std::mutex> lock(m_SubscribedKeyListMutex);
    VELT_LOGI("[ziredo_log] setOnChangeHandler, m_SubscribedKeyList size : %d",
              static_cast<int>(m_SubscribedKeyList.size()));
    // Registered on every call, before the list is consulted.
    int nRet = vconf_notify_key_changed(key.c_str(), m_VconfCB, userData);
    // The same key with different user data is a new entry, not a duplicate.
    auto found = std::find_if(m_SubscribedKeyList.begin(), m_SubscribedKeyList.end(),
                              [&](const VCONF_CB_HDL& entry) { return SameSubscription(entry, key, userData); });
    if (found != m_SubscribedKeyList.end()) {
        VELT_LOGI("Already subscribed");
        nRet = 0;
    } else {
        m_SubscribedKeyList.push_back(VCONF_CB_HDL{key, userData});
    }
    VELT_LOGI("vconf_notify_key_changed(%s) ret = %d", key.c_str(), nRet);
    return nRet;
}

// Removes at most one matching entry. For example, with key K subscribed under user data A and B,
// unsubscribing A answers -1 and m_VconfCB stays registered; unsubscribing B then calls
// vconf_ignore_key_changed.
int CVELTVconfMediator::m_UnsubscribeKeyChanged(std::string key, void* userData)
{
    std::lock_guard<std::mutex> lock(m_SubscribedKeyListMutex);
    VELT_LOGI("[ziredo_log] unsetOnChangeHandler");
    auto found = std::find_if(m_SubscribedKeyList.begin(), m_SubscribedKeyList.end(),
                              [&](const VCONF_CB_HDL& entry) { return SameSubscription(entry, key, userData); });
    if (found != m_SubscribedKeyList.end()) {
        m_SubscribedKeyList.erase(found);
    }
    // Compares by key alone and ignores user data, so any remaining subscriber keeps the
    // registration.
    bool bKeyStillSubscribed =
        std::any_of(m_SubscribedKeyList.begin(), m_SubscribedKeyList.end(), [&](const VCONF_CB_HDL& entry) {
            return !entry.strKey.empty() && !key.empty() && entry.strKey == key;
        });
    // Other subscribers of the key still need the store registration.
    int nRet = bKeyStillSubscribed ? -1 : vconf_ignore_key_changed(key.c_str(), m_VconfCB);
    VELT_LOGI("vconf_ignore_key_changed(%s) ret = %d", key.c_str(), nRet);
    return nRet;
}

// Runs on whatever thread the store delivers on, logged by its kernel thread id. It uses no member
// of the mediator, so it takes no lock.
void CVELTVconfMediator::m_VconfCB(keynode_t* keynode, void* userData)
{
    VELT_LOGI("CVELTVconfMediator::m_VconfCB std thread id: %ld", static_cast<long>(syscall(SYS_gettid)));
    VELT_LOGI("m_VconfCB !!!");
    // A node without a key name ends the call, and no event is sent.
    const char* pKeyName = VELTChangedKeyName(keynode, nullptr, "keyname is NULL", true);
    if (pKeyName == nullptr) {
        return;
    }

    Json::Value jsonReturn = KeyNodeValue(keynode);
    VELT_LOGI("jsonReturn = %s", VELTStyledJson(jsonReturn).c_str());

    // The event is {"id":"VconfCallback","rsp":{"stat":"ok","return":value,"key":name}}, and
    // "stat" stays "ok" even when the value became -1.
    Json::Value jsonEvent(Json::objectValue);
    jsonEvent["id"] = "VconfCallback";
    jsonEvent["rsp"]["stat"] = "ok";
    jsonEvent["rsp"]["return"] = jsonReturn;
    jsonEvent["rsp"]["key"] = pKeyName;
    VELT_LOGI("strResponse = %s", VELTStyledJson(jsonEvent).c_str());
    CVELTEventForwarder::Forward(jsonEvent);
}
