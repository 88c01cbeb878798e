/*
 * Answers the tuners' questions about the platform. It reads values from the operator's
 * remote-content configuration, the country code from system settings and the selected MVPD, looks
 * up channel numbers in the full channel list, gets service ids from the broadcast APIs, sets deep
 * links, launches the TV viewer and parses channel numbers. Nothing is cached between calls: every
 * getter asks its source again, so short-lived local instances behave the same as GetInstance().
 * Failures come back as sentinels rather than exceptions: -1, 0, ~0ULL, an empty string,
 * TUNE_DEVICE_TYPE_UNKNOWN or false.
 */
#include "VELTTuneHelperInfo.h"

#include <BCAPI.h>
#include <aul.h>
#include <system_settings.h>

#include <cstdlib>

#include "VELTJsonText.h"
#include "VELTOperatorConfig.h"
#include "VELTLaunchBundle.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"
#include "VELTReceiveType.h"
#include "VELTTVStatus.h"

namespace {

const char kTVViewerAppId[] = "org.vireo.tv-viewer";
const long kMaxChannelPiece = 65535;

// Digits only, within the channel-number range.
bool ParseChannelPiece(const std::string& text, int& out)
{
    // At most five digits keeps strtol within long range. "123456" fails on length, "65536" fails
    // on the limit below, and "+7" or " 7" fail the digit check.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    long nValue = std::strtol(text.c_str(), nullptr, 10);
    if (nValue > kMaxChannelPiece) {
        return false;
    }
    // The value is at most 65535, so it fits in an int. out is written only on success.
    out = static_cast<int>(nValue);
    return true;
}

// A member read as text: strings and numbers; anything else is empty.
std::string TextOf(const Json::Value& value)
{
    // JSON strings come back unchanged.
    if (value.isString()) {
        return value.asString();
    }
    // Numbers and booleans are converted to text by jsoncpp: 5 becomes "5" and true becomes
    // "true". Objects, arrays and null give an empty string.
    if (value.isNumeric() || value.isBool()) {
        return value.asString();
    }
    return std::string();
}

// The configuration or a channel list: the parsed answer, or the JSON integer 0.
Json::Value CallMSO(EVELTOperatorCall eCall, bool bLogFailure)
{
    // Every failure returns the integer 0 instead of null. Callers test isObject, which 0 fails
    // just as null would.
    VELTOperatorLogs logs;
    logs.szNoObject = "CVELTTuneHelperInfo GetRemoteContentMSOAPI is NULL !!";
    logs.szRequest = "strParam = %s";
    const VELTOperatorAnswer answer = VELTAskOperator(eCall, EVELTRequestStyle::OneLine, logs);
    // With no operator object there is no logging here; any message comes from VELTAskOperator
    // using szNoObject.
    if (!answer.bObject) {
        return Json::Value(0);
    }
    if (!answer.bCalled || answer.strResult.empty() == true) {
        // Only the configuration call logs a failed or empty answer; the full-channel-list call
        // passes false and stays quiet.
        if (bLogFailure) {
            VELT_LOGE("!ret || strResult.empty() == true");
        }
        return Json::Value(0);
    }
    VELT_LOGI("strResult = %s", answer.strResult.c_str());
    return VELTOperatorAnswerJson(answer.strResult);
}

}  // namespace

CVELTTuneHelperInfo::CVELTTuneHelperInfo()
{
    VELT_LOGI("CVELTTuneHelperInfo::CVELTTuneHelperInfo");
}

CVELTTuneHelperInfo::~CVELTTuneHelperInfo()
{
    VELT_LOGI("CVELTTuneHelperInfo::~CVELTTuneHelperInfo");
}

// A function-local static is built on the first call, and C++11 makes that construction happen
// once even across threads.
CVELTTuneHelperInfo& CVELTTuneHelperInfo::GetInstance()
{
    static CVELTTuneHelperInfo instance;
    return instance;
}

Json::Value CVELTTuneHelperInfo::m_GetRemoteContentConfig()
{
    return CallMSO(EVELTOperatorCall::Configuration, true);
}

Json::Value CVELTTuneHelperInfo::m_GetFullChannelList()
{
    return CallMSO(EVELTOperatorCall::FullChannelList, false);
}

int CVELTTuneHelperInfo::m_ConfigInt(const char* key)
{
    const Json::Value config = m_GetRemoteContentConfig();
    // operator[] is used only on an object; a failed fetch (the integer 0) falls through to the
    // null singleton.
    const Json::Value& member = config.isObject() ? config["config"] : Json::Value::nullSingleton();
    if (!member.isObject()) {
        VELT_LOGE("get RemoteContentConfig error");
        // -1 means "unreadable". m_setSource rejects it, and m_SyncTvMode keeps the current mode
        // when it sees it.
        return -1;
    }
    // A value that is no integer (text, too large) must not throw out of here.
    const Json::Value& value = member[key];
    // A missing key is null, passes this check and becomes 0 through asInt. So an absent "source"
    // reads as 0, not -1.
    if (!value.isNull() && !value.isConvertibleTo(Json::intValue)) {
        VELT_LOGE("get RemoteContentConfig error");
        return -1;
    }
    return value.asInt();
}

int CVELTTuneHelperInfo::GetSourceType()
{
    return m_ConfigInt("source");
}

int CVELTTuneHelperInfo::GetAntennaMode()
{
    return m_ConfigInt("antennaMode");
}

int CVELTTuneHelperInfo::GetServiceMode()
{
    return m_ConfigInt("serviceMode");
}

int CVELTTuneHelperInfo::GetTuneDeviceType()
{
    // The IP-control flag is read before the configuration and goes into the settings together
    // with the device type.
    const std::string ipControl = CVELTTVStatus::GetInstance()->GetIs_ipcontrol();
    const Json::Value config = m_GetRemoteContentConfig();
    const Json::Value& member = config.isObject() ? config["config"] : Json::Value::nullSingleton();
    if (!member.isObject()) {
        VELT_LOGE("get RemoteContentConfig error");
        return TUNE_DEVICE_TYPE_UNKNOWN;
    }
    VELTReceiveSettings settings;
    settings.strIpControl = ipControl;
    settings.strDeviceType = TextOf(member["strDeviceType"]);
    // When strDeviceType is missing or not text-like, TextOf gives an empty string, and the
    // receive-type helpers decide what that means.
    return VELTReceiveTypeNumber(VELTReceiveTypeOfTuner(settings));
}

std::string CVELTTuneHelperInfo::m_GetCountryCode()
{
    return VELTReadSettingsString(SYSTEM_SETTINGS_KEY_COUNTRY_CODE).strValue;
}

bool CVELTTuneHelperInfo::IsUSCountry()
{
    // An exact, case-sensitive comparison: an empty or unreadable country code counts as non-US.
    return m_GetCountryCode() == "US";
}

std::string CVELTTuneHelperInfo::GetMVPDType()
{
    static const struct {
        const char* selected;
        const char* name;
    } kOperators[] = {
        {"livetv_directv", "directv"},
        {"livetv_dish", "dish"},
        {"livetv_twc", "twc"},
    };
    const std::string strSelected = CVELTTVStatus::GetInstance()->GetSelected_mvpd();
    for (const auto& entry : kOperators) {
        if (strSelected == entry.selected) {
            return entry.name;
        }
    }
    // A selection not in the table is returned unchanged. For example, "livetv_dish" gives "dish",
    // while "other" stays "other".
    return strSelected;
}

int CVELTTuneHelperInfo::GetChannelNumberByProgramSourceId(const std::string& id)
{
    const Json::Value fullChannelListJsonValue = m_GetFullChannelList();
    // CallMSO's failure value 0 is not an object, so a failed fetch returns 0 here.
    if (fullChannelListJsonValue.isNull() || !fullChannelListJsonValue.isObject()) {
        VELT_LOGE("m_GetFullChannelList error fullChannelListJsonValue is NULL ");
        return 0;
    }
    VELT_LOGI("fullChannelListJsonValue  == %s  ", VELTOneLineJson(fullChannelListJsonValue).c_str());
    const Json::Value& channels = fullChannelListJsonValue["channel_array"];
    int major = 0;
    if (channels.isArray()) {
        VELT_LOGI("fullChannelListJsonValue.isArray() ");
        // The first matching entry wins. Non-object entries, and entries whose id or number is not
        // a string, are skipped.
        for (const Json::Value& channel : channels) {
            if (!channel.isObject()) {
                continue;
            }
            const Json::Value& sourceId = channel["str_program_source_id"];
            const Json::Value& number = channel["str_channel_number"];
            if (sourceId.isString() && sourceId.asString() == id && number.isString()) {
                // strtol reads only the leading digits: "12-1" gives 12, and a number with no
                // leading digits gives 0.
                major = static_cast<int>(std::strtol(number.asCString(), nullptr, 10));
                break;
            }
        }
    }
    VELT_LOGI("GetChannelNumberByProgramSourceId major === %d", major);
    // 0 means either no match or a list without a channel_array array.
    return major;
}

unsigned long long CVELTTuneHelperInfo::GetServiceIdByProgrmaId(const std::string& programId)
{
    // When the finder is missing, all bits set is returned. Otherwise whatever
    // ProgramIdToServiceId leaves in nServiceId is returned.
    uint64_t nServiceId = ~0ULL;
    IBCMatchFinder* pFinder = BCAPI::GetMatchFinder();
    if (pFinder == nullptr) {
        VELT_LOGE("VELTTuneHelper setAntenna GetMatchFinder is NULL !!");
        return nServiceId;
    }
    pFinder->ProgramIdToServiceId(0, programId, nServiceId);
    return nServiceId;
}

std::string CVELTTuneHelperInfo::GetServiceIdFromOnTVProviderAndService(const std::string& provider,
                                                                      const std::string& service)
{
    Json::Value request(Json::objectValue);
    request["onTvProviderId"] = provider;
    request["onTvServiceId"] = service;
    IBCVirtualChannels* pVirtual = BCAPI::GetVirtualChannelsAPI();
    if (pVirtual == nullptr) {
        VELT_LOGE("GetVirtualChannelsAPI is NULL !!");
        return std::string();
    }
    std::string strAnswer;
    // The answer is parsed even on failure, but its content is used only when ret is true.
    const bool ret = pVirtual->GetServiceIdOfProviderService(VELTOneLineJson(request), strAnswer);
    Json::Value answer;
    VELTParseJson(strAnswer, answer);
    // A numeric TCServiceId is turned into text, and an answer that does not parse into an object
    // gives an empty string.
    const std::string strResult = answer.isObject() ? TextOf(answer["TCServiceId"]) : std::string();
    VELT_LOGI("strResult = %s", strResult.c_str());
    return ret ? strResult : std::string();
}

bool CVELTTuneHelperInfo::SetDeepLinkForZaplineTune(zaplineParamStruct& param)
{
    VELT_LOGI("TCServiceId === %s", param.TCServiceId.c_str());
    VELT_LOGI("linkType === %s", param.linkType.c_str());
    VELT_LOGI("programId === %s", param.programId.c_str());
    VELT_LOGI("providerId === %s", param.providerId.c_str());
    VELT_LOGI("serviceId === %s", param.serviceId.c_str());
    VELT_LOGI("title === %s", param.title.c_str());
    Json::Value request(Json::objectValue);
    request["TCServiceId"] = param.TCServiceId;
    request["cert_flag"] = "";
    request["link_type"] = param.linkType;
    request["program_id"] = param.programId;
    request["provider_id"] = param.providerId;
    request["service_id"] = param.serviceId;
    request["title"] = param.title;
    IBCVirtualChannels* pVirtual = BCAPI::GetVirtualChannelsAPI();
    if (pVirtual == nullptr) {
        VELT_LOGE("GetVirtualChannelsAPI is NULL !!");
        return false;
    }
    // The request is sent as one-line JSON text. A refused deep link logs nothing here.
    if (!pVirtual->SetDeepLink(VELTOneLineJson(request))) {
        return false;
    }
    VELT_LOGI("setDeepLink success!");
    return true;
}

bool CVELTTuneHelperInfo::m_LaunchTVViewerWith(const char* bundleKey, const std::string& value)
{
    // The bundle carries a single key. A bundle that could not be made counts as a failed launch.
    VELTBundlePtr args = VELTMakeBundle({{bundleKey, value}});
    // Without its argument the viewer would open some other channel.
    if (!args || aul_launch_app(kTVViewerAppId, args.get()) < 0) {
        VELT_LOGE("CVELTTuneHelperInfo::LaunchTVViewer failed");
        return false;
    }
    return true;
}

bool CVELTTuneHelperInfo::LaunchTVViewer(const std::string& serviceId)
{
    return m_LaunchTVViewerWith("svcid", serviceId);
}

bool CVELTTuneHelperInfo::LaunchTVViewerByCallerId(const std::string& callerId)
{
    return m_LaunchTVViewerWith("callerId", callerId);
}

// Empty pieces are kept: "7-2" gives {"7","2"}, "7-" gives {"7",""}, "" gives {""}, and "a--b"
// gives {"a","","b"}.
std::vector<std::string> CVELTTuneHelperInfo::SplitFunction(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string::size_type nStart = 0;
    for (;;) {
        const std::string::size_type nEnd = text.find(separator, nStart);
        if (nEnd == std::string::npos) {
            pieces.push_back(text.substr(nStart));
            return pieces;
        }
        pieces.push_back(text.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
}

// Fewer than two pieces means the whole text is the major and the minor is 0. From three pieces
// on, only the first two are read, so "7-2-9" gives 7 and 2. If the minor fails, the major may
// already be written.
bool CVELTTuneHelperInfo::SplitChannelNumber(const std::string& channelNumber, int& major, int& minor)
{
    const std::vector<std::string> strs = SplitFunction(channelNumber, '-');
    bool bParsed = false;
    if (strs.size() < 2) {
        VELT_LOGI("CVELTMBRTune::m_SetChannelBYChannelNumber strs.size()  < 1 ");
        minor = 0;
        bParsed = ParseChannelPiece(channelNumber, major);
    } else {
        VELT_LOGI("CVELTMBRTune::m_SetChannelBYChannelNumber strs.size() > 1");
        bParsed = ParseChannelPiece(strs[0], major) && ParseChannelPiece(strs[1], minor);
    }
    if (!bParsed) {
        VELT_LOGE("channel number [%s] is not a major-minor number", channelNumber.c_str());
    }
    return bParsed;
}
