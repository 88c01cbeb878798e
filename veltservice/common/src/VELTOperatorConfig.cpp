/*
 * Builds the operator request text, asks the content-server client's operator object for a
 * configuration or a channel list, and parses what comes back. VELTAskOperator fills a
 * VELTOperatorAnswer whose two flags tell "no operator object" apart from "the call answered
 * false", leaving each caller to choose its reaction. The style overload only builds the fixed
 * request first. VELTOperatorConfigOf and VELTConfigLineup read an answer in two layers: the
 * "config" member, then a JSON text nested inside it.
 */
#include "VELTOperatorConfig.h"

#include <BCAPI.h>

#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"

const char kVELTOperatorConfigKey[] = "db/mw/mso_config";

std::string VELTOperatorRequest(EVELTRequestStyle eStyle)
{
    Json::Value request(Json::objectValue);
    request["activityID"] = 0;
    // Both styles carry the same single member; only the layout of the text differs.
    return eStyle == EVELTRequestStyle::Styled ? VELTStyledJson(request) : VELTOneLineJson(request);
}

bool VELTOperatorAvailable()
{
    return BCAPI::GetRemoteContentMSOAPI() != nullptr;
}

VELTOperatorAnswer VELTAskOperator(EVELTOperatorCall eCall, const std::string& strRequest, const VELTOperatorLogs& logs)
{
    VELTOperatorAnswer answer;
    IBCRemoteContentMSO* pMso = BCAPI::GetRemoteContentMSOAPI();
    // The answer stays all false with an empty result, so callers test bObject before reading
    // anything else.
    if (pMso == nullptr) {
        if (logs.szNoObject != nullptr) {
            VELT_LOGE("%s", logs.szNoObject);
        }
        return answer;
    }
    answer.bObject = true;
    if (logs.szRequest != nullptr) {
        // szRequest is a format with one %s, filled with the request text.
        VELT_LOGI(logs.szRequest, strRequest.c_str());
    }
    // A call value outside the three cases leaves bCalled false while bObject is true.
    switch (eCall) {
    case EVELTOperatorCall::Configuration:
        answer.bCalled = pMso->GetConfiguration(strRequest, answer.strResult);
        break;
    case EVELTOperatorCall::FullChannelList:
        answer.bCalled = pMso->GetFullChannelList(strRequest, answer.strResult);
        break;
    case EVELTOperatorCall::TunableChannelList:
        answer.bCalled = pMso->GetTunableChannelList(strRequest, answer.strResult);
        break;
    }
    return answer;
}

VELTOperatorAnswer VELTAskOperator(EVELTOperatorCall eCall, EVELTRequestStyle eStyle, const VELTOperatorLogs& logs)
{
    return VELTAskOperator(eCall, VELTOperatorRequest(eStyle), logs);
}

Json::Value VELTOperatorAnswerJson(const std::string& strResult, bool* pParsed)
{
    Json::Value answer;
    const bool bParsed = VELTParseJson(strResult, answer);
    if (pParsed != nullptr) {
        *pParsed = bParsed;
    }
    return answer;
}

Json::Value VELTOperatorConfigOf(const std::string& strResult)
{
    return getMemberValue(VELTOperatorAnswerJson(strResult), "config");
}

EVELTLineup VELTConfigLineup(const Json::Value& config, std::string* pLineup)
{
    std::string strAdditional;
    // The member holds JSON as a string, so it is parsed a second time below; a missing or
    // non-string member stops here.
    if (!getStringData(getMemberValue(config, "str_additional_info_with_json_format"), &strAdditional)) {
        return EVELTLineup::NoAdditionalInfo;
    }
    bool bParsed = false;
    const Json::Value additional = VELTOperatorAnswerJson(strAdditional, &bParsed);
    // VELTOperatorAnswerJson returns a value whether or not the parse worked, so the flag is what
    // tells NotJson apart.
    if (!bParsed) {
        return EVELTLineup::NotJson;
    }
    if (!getStringData(getMemberValue(additional, "strLineUpID"), pLineup)) {
        return EVELTLineup::NoLineupId;
    }
    return EVELTLineup::Found;
}
