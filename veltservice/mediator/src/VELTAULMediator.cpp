/*
 * Turns application-manager requests into launches, terminations and a query for the focused
 * application. CallAulAPI reads "func", then "params" and "params.appid" (getForegroundAppID needs
 * neither), resets the screensaver, and looks the name up in a small operation table. Each launch
 * operation turns "params.param" into a bundle through m_extractArguments; the bundle is freed as
 * soon as the launch returns. Termination walks the running applications with m_iterFunc, and the
 * foreground query walks them with m_appPickerFn into a stack buffer. Successful answers are
 * {"rsp": bool}; getForegroundAppID and parameter errors also carry "req".
 */
#include "VELTAULMediator.h"

#include <screensaver.h>

#include <cstring>
#include <memory>
#include <vector>

#include "VELTEnvelope.h"
#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTLog.h"

namespace {

// Size of the stack buffer m_appPickerFn fills, so the longest id it keeps is 255 characters plus
// the terminator.
const size_t kForegroundBufferBytes = 256;

// Lets a unique_ptr own a bundle, so every early return frees it with bundle_free.
struct BundleDeleter {
    void operator()(bundle* b) const { bundle_free(b); }
};
using BundlePtr = std::unique_ptr<bundle, BundleDeleter>;

// Inserts one array member; false when the walk must stop (an empty array).
bool InsertArray(bundle* b, const std::string& key, const Json::Value& array, int* pLastResult)
{
    // An empty array has no first element to take a type from. Returning false ends the whole
    // member walk, and keys after it are not added.
    if (array.empty()) {
        VELT_LOGI("0 length string/byte array type for key [%s]", key.c_str());
        return false;
    }
    // The first element decides the array's kind; every later element must match it.
    const bool bStrings = array[0].isString();
    bool bBad = false;
    std::vector<std::string> strings;
    for (const Json::Value& element : array) {
        if (element.isString() != bStrings) {
            VELT_LOGE("array type mismatch key [%s]", key.c_str());
            bBad = true;
        }
        if (element.isString()) {
            VELT_LOGI("got key: %s, array string: %s", key.c_str(), element.asCString());
            strings.push_back(element.asString());
        }
    }
    // A mixed array adds nothing for this key, but true lets the walk go on to the next key.
    if (bBad) {
        return true;
    }
    // An array with no strings, for example [1, 2], is logged and skipped, and the walk goes on.
    if (!bStrings) {
        VELT_LOGE("unsupported value type byte array for key [%s]", key.c_str());
        return true;
    }
    // These pointers point into `strings`, which lives until the function returns, so they remain
    // valid for the bundle_add_str_array call.
    std::vector<const char*> pointers;
    for (const std::string& text : strings) {
        pointers.push_back(text.c_str());
    }
    *pLastResult = bundle_add_str_array(b, key.c_str(), pointers.data(), static_cast<int>(pointers.size()));
    return true;
}

}  // namespace

// The mediator owns its message builder and deletes it in the destructor.
CVELTAULMediator::CVELTAULMediator() : m_pMessage(new CVELTCreateMessage) {}

CVELTAULMediator::~CVELTAULMediator()
{
    delete m_pMessage;
}

Json::Value CVELTAULMediator::CallAulAPI(action& act)
{
    VELT_LOGI("CVELTAULMediator::CallAulAPI in");
    Json::Value jsonResult(Json::objectValue);
    const Json::Value jsonRequest = act.jsonRequest;
    std::string strFunc;
    // A request without a text "func" gets the shared function-error envelope, not an "rsp"
    // answer.
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    const bool bForeground = strFunc == "getForegroundAppID";
    Json::Value jsonParams;
    // A missing "params" is tolerated only for the foreground query, and the same holds for
    // "appid" below. That query then runs with an empty appid.
    if (!getJsonData(getMemberValue(jsonRequest, "params"), &jsonParams) && !bForeground) {
        jsonResult["rsp"] = "param error";
        jsonResult["req"] = strFunc;
        return jsonResult;
    }
    VELT_LOGI("func = %s", strFunc.c_str());
    std::string strAppId;
    if (!getStringData(getMemberValue(jsonParams, "appid"), &strAppId) && !bForeground) {
        jsonResult["rsp"] = "param error";
        jsonResult["req"] = strFunc;
        return jsonResult;
    }
    VELT_LOGI("appid = %s", strAppId.c_str());
    // This runs for every request that gets past the checks, the foreground query included. Its
    // result is only logged.
    int nRetSS = screensaver_reset();
    VELT_LOGI("nRetSS = %d", nRetSS);

    using Launch = bool (CVELTAULMediator::*)(std::string, bundle*);
    // This one lambda serves both launch operations. It differs only in the member function it
    // calls, and it frees the argument bundle when the call returns.
    static constexpr auto kLaunchWith = [](CVELTAULMediator& self, Launch launch, const std::string& appId,
                                           const Json::Value& params) {
        Json::Value jsonArgs = getMemberValue(params, "param");
        BundlePtr args(self.m_extractArguments(jsonArgs));  // none: launched without arguments
        return (self.*launch)(appId, args.get());
    };
    using Operation = VELTOperation<bool (*)(CVELTAULMediator&, const std::string&, const Json::Value&)>;
    // In the order the operation name is compared; "getForegroundAppID" answers below.
    static const Operation kOperations[] = {
        {"launchApp",
         [](CVELTAULMediator& self, const std::string& appId, const Json::Value& params) {
             return kLaunchWith(self, &CVELTAULMediator::m_launchApp, appId, params);
         }},
        {"launchAppEx",
         [](CVELTAULMediator& self, const std::string& appId, const Json::Value& params) {
             return kLaunchWith(self, &CVELTAULMediator::m_launchAppEx, appId, params);
         }},
        {"terminateApp",
         [](CVELTAULMediator& self, const std::string& appId, const Json::Value&) {
             return self.m_terminateApp(appId);
         }},
    };
    const Operation* operation = VELTFindOperation(kOperations, strFunc);
    // When the name is unknown, or is getForegroundAppID (which is not in the table), no handler
    // runs and bResult is false.
    const bool bResult = operation != nullptr && operation->handler(*this, strAppId, jsonParams);
    if (bForeground) {
        // The answer is either the focused id as text or the error message that
        // m_getForegroundAppID built.
        jsonResult["rsp"] = m_getForegroundAppID();
        jsonResult["req"] = strFunc;
    } else {
        // Unknown operation names end here as {"rsp": false}, with no "req".
        jsonResult["rsp"] = bResult;
    }
    return jsonResult;
}

bool CVELTAULMediator::m_launchApp(std::string appId, bundle* args)
{
    VELT_LOGI("CVELTAULMediator::m_launchApp IN, appId = %s", appId.c_str());
    // Succeeds when the launcher returns zero or a positive value. A null bundle launches the
    // application with no arguments.
    return aul_launch_app(appId.c_str(), args) >= 0;
}

bool CVELTAULMediator::m_launchAppEx(std::string appId, bundle* args)
{
    VELT_LOGI("CVELTAULMediator::m_launchAppEx IN, appId = %s", appId.c_str());
    // Same call as m_launchApp.
    return aul_launch_app(appId.c_str(), args) >= 0;
}

bool CVELTAULMediator::m_terminateApp(std::string appId)
{
    VELT_LOGI("CVELTAULMediator::m_terminateApp IN, appId = %s", appId.c_str());
    // The iteration calls m_iterFunc once for each running application. The result reflects only
    // whether the iteration itself succeeded, not whether any application matched and was
    // terminated.
    return aul_app_get_running_app_info(m_iterFunc, &appId) >= 0;
}

bool CVELTAULMediator::m_terminate()
{
    VELT_LOGI("CVELTAULMediator::m_terminate IN");
    // Does nothing and reports success.
    return true;
}

int CVELTAULMediator::m_iterFunc(const aul_app_info* info, void* target)
{
    const std::string* pTarget = static_cast<const std::string*>(target);
    if (info == nullptr || pTarget == nullptr) {
        return 0;
    }
    // A target matches when it equals the application id or the package name, so a package name
    // terminates every running application of that package.
    const bool bMatches = (info->appid != nullptr && *pTarget == info->appid) ||
                          (info->pkg_name != nullptr && *pTarget == info->pkg_name);
    return bMatches ? aul_terminate_pid(info->pid) : 0;
}

int CVELTAULMediator::m_appPickerFn(const aul_app_info* info, void* buffer)
{
    // Only applications whose status is focused are considered; all others are passed over.
    if (info == nullptr || info->appid == nullptr || aul_app_get_status(info->appid) != STATUS_FOCUS) {
        return 0;
    }
    VELT_LOGI("appid with focused status: %s", info->appid);
    if (buffer == nullptr) {
        VELT_LOGE("dest is NULL!");
        return 0;
    }
    char* pBuffer = static_cast<char*>(buffer);
    // Each focused application that is visited overwrites the buffer, so with several focused
    // applications the last one visited wins. Longer ids are cut to 255 characters and always
    // terminated.
    std::strncpy(pBuffer, info->appid, kForegroundBufferBytes - 1);
    pBuffer[kForegroundBufferBytes - 1] = '\0';
    return 0;
}

Json::Value CVELTAULMediator::m_getForegroundAppID()
{
    // The buffer starts all zero, so if no application is focused the first byte stays '\0'.
    char buffer[kForegroundBufferBytes] = {0};
    aul_app_get_running_app_info(m_appPickerFn, buffer);
    if (buffer[0] == '\0') {
        // No focused application answers an InvalidValuesError message with code 26.
        return m_pMessage->CreateMessage(26, "NULL", "InvalidValuesError", "AppID is null");
    }
    return buffer;
}

bundle* CVELTAULMediator::m_extractArguments(Json::Value& args)
{
    BundlePtr b(bundle_create());
    int nLastResult = -1;
    // Only a JSON object is read. Any other value, or a failed bundle_create, leaves nLastResult
    // at -1, so nullptr is returned.
    if (b && args.type() == Json::objectValue) {
        for (const std::string& key : args.getMemberNames()) {
            VELT_LOGI("key = %s", key.c_str());
            const Json::Value& value = args[key];
            // Members with an empty key or a null value are skipped. Members that are neither
            // strings nor arrays are also skipped, since no branch takes them.
            if (key.empty() || value.isNull()) {
                continue;
            }
            if (value.isString()) {
                VELT_LOGI("got key: %s, string: %s", key.c_str(), value.asCString());
                nLastResult = bundle_add_str(b.get(), key.c_str(), value.asCString());
            } else if (value.isArray() && !InsertArray(b.get(), key, value, &nLastResult)) {
                break;
            }
        }
    }
    // nLastResult holds the result of the last add only. It stays -1 when nothing was added, and
    // it is -1 again if the last add returned -1. In both cases the bundle is freed here and no
    // arguments are passed.
    if (nLastResult == -1) {
        VELT_LOGE("fatal error, failed to create bundle");
        return nullptr;
    }
    // Ownership passes to the caller; in CallAulAPI a BundlePtr takes it back.
    return b.release();
}
