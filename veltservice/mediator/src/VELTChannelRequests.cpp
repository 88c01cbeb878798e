/*
 * Hands on a channel that cannot be tuned locally: an operator URL becomes a REST "send" request
 * that reuses the caller's action, and a channel number becomes a tune bundle for the RVU client
 * application.
 */
#include "VELTChannelRequests.h"

#include <aul.h>

#include "VELTJsonMember.h"
#include "VELTLaunchBundle.h"
#include "VELTLog.h"
#include "VELTRestMediator.h"

namespace {
const char kRVUClientAppId[] = "org.vireo.RVUCApp";
}

Json::Value VELTMakeChannelUrlRequest(const std::string& strUrl)
{
    Json::Value request(Json::objectValue);
    request["module"] = "REST";
    request["func"] = "send";
    Json::Value& params = request["params"];
    params["requrl"] = strUrl;
    params["Method"] = "GET";
    params["smartHdParam"]["isUse"] = false;
    return request;
}

bool VELTSendChannelUrl(action& act, const std::string& strUrl)
{
    CVELTRestMediator* pRestMediator = CVELTRestMediator::GetInstance();
    if (pRestMediator == nullptr) {
        VELT_LOGE("pRestMediator is NULL, please check it!");
        return false;
    }
    Json::Value request = VELTMakeChannelUrlRequest(strUrl);
    // Only the "id" survives from the caller's request; everything else is replaced, so the caller
    // cannot read its original request after this call.
    request["id"] = getMemberValue(act.jsonRequest, "id");
    act.jsonRequest.clear();
    act.jsonRequest = request;
    // The REST answer is not looked at here. The function returns true once the request has been
    // handed over.
    pRestMediator->CallRestAPI(act);
    return true;
}

int VELTLaunchRVUClient(const std::string& strChNum)
{
    VELTBundlePtr pBundle = VELTMakeBundle({{"shef_type", "tune"}, {"shef_value", strChNum}});
    if (pBundle == nullptr) {
        // -1 when the bundle could not be made; in that case the client is not launched.
        return -1;
    }
    return aul_launch_app(kRVUClientAppId, pBundle.get());
}
