// Deep-link payloads, and the wrappers that turn the action layer's codes into
// launch results.
#include <vconf.h>
#include <was.h>

#include "VELTActionManager.h"
#include "VELTCommonUtil.h"
#include "VELTLaunchHelper.h"
#include "VELTLaunchWait.h"
#include "VELTLaunchResult.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"
#include "VELTPlatformString.h"

namespace {

const char kYouTubeAppId[] = "111299001912";
const char kYouTubeUrlKey[] = "rtc/memory/WebApp/9Ur5IzDKqV.VireoYouTube_URL";
const char kYouTubeUnsetUrl[] = "file:///index.html";
// The token in a web application's search format that takes the content id.
const char kContentIdPlaceholder[] = "%%CONTENT_ID%%";
// The maker's metadata host is configured in the settings store.
const char kMetadataHostKey[] = "db/velt/launch/metadata_host";
const char kDefaultMetadataHost[] = "https://metadata.zelmora.com";
const char kLaunchSearchPath[] = "/tv/metadata/launch_search_v.link";
const char kSearchFormatPath[] = "/tv/metadata/search.format";
const char kAbnormalNative[] = "[m_launchNativeApp] Case is abnormal. Need to Check.";
const char kAbnormalDetail[] = "[m_moveDetailPage] Case is abnormal. Need to Check.";

struct AmazonPrefix {
    const char* type;
    const char* prefix;
};

// Each amazonType maps to its deep-link prefix. A type with no row keeps the prefix "error".
const AmazonPrefix kAmazonPrefixes[] = {
    {"umd_movie", "--deepLinkParameter=#movie/"},
    {"umd_show", "--deepLinkParameter=#season/"},
    {"umd_episode", "--deepLinkParameter=#episode/"},
};

// The code from launchApp is looked up in these rows. Codes 0 and 1 come back as result 0 and -1.
const VELTResultRow kWebLaunchRows[] = {
    {0, 0, "application is launched successfully."},
    {1, -1, "[param error][deeplink] please check parameter. deeplink spelling is wrong."},
    {-1, -1, "[WAS][was_launch] launch failed."},
};

const VELTResultRow kNativeLaunchRows[] = {
    {0, 0, "[Native] application is launched successfully."},
    {-1, -1, "[AUL][aul_launch_app] aul_launch_app is failed"},
};

const VELTResultRow kDetailPageRows[] = {
    {0, 1, "App installation is required"},
    {-1, -1, "[AUL][aul_launch_app] aul_launch_app is failed"},
};

// The host comes from the settings store; when the value is missing or empty, kDefaultMetadataHost
// is used. The path is then appended, e.g. the default host followed by kSearchFormatPath.
std::string MetadataKey(const char* path)
{
    const VELTPlatformText host = VELTReadVconfString(kMetadataHostKey);
    return (host.strValue.empty() ? std::string(kDefaultMetadataHost) : host.strValue) + path;
}

// The metadata value; found is false when the application has no such key.
std::string Metadata(const char* path, const std::string& appId, bool* pFound, bool* pNull)
{
    char* raw = nullptr;
    *pFound = was_get_metadata_key(MetadataKey(path).c_str(), appId.c_str(), &raw) == WAS_TRUE;
    VELTPlatformString value(raw);
    *pNull = !value;
    return value ? value.get() : "";
}

std::string ValuesPayload(const std::string& text)
{
    // The text is wrapped as {"values": text} and styled by VELTStyledJson.
    Json::Value values(Json::objectValue);
    values["values"] = text;
    return VELTStyledJson(values);
}

}  // namespace

std::string CVELTLaunchHelper::m_makePayload(std::string appId, std::string contentId, std::string amazonType)
{
    VELT_LOGI("appId is %s, contentId is %s", appId.c_str(), contentId.c_str());
    // Each of the three known application IDs gets its own payload form. Any other application
    // uses its own metadata search format.
    if (appId == kYouTubeAppId) {
        return m_makeYouTubePayload(appId, contentId);
    }
    if (appId == AMAZON_APP_ID) {
        return m_makeAmazonPayload(contentId, amazonType);
    }
    if (appId == NETFLIX_APP_ID) {
        return m_makeNetflixPayload(contentId);
    }
    return m_makeWebAppPayload(appId, contentId);
}

std::string CVELTLaunchHelper::m_makeYouTubePayload(std::string appId, std::string contentId)
{
    const VELTPlatformText url = VELTReadVconfString(kYouTubeUrlKey);
    std::string base;
    // The base stays empty when the URL is missing or equals kYouTubeUnsetUrl, and the payload can
    // still be built from the metadata.
    if (!url.bPresent || url.strValue == kYouTubeUnsetUrl) {
        VELT_LOGE("[CVELTLaunchHelper][m_makeYouTubePayload] vconf_get_str is NULL or wrong value.");
    } else {
        base = url.strValue;
    }
    VELT_LOGI("youtubeURL = %s", base.c_str());
    bool bFound = false;
    bool bNull = false;
    const std::string value = Metadata(kLaunchSearchPath, appId, &bFound, &bNull);
    std::string payload;
    if (bFound) {
        VELT_LOGI("was_get_metadata_key WAS TRUE, value is %s", value.c_str());
        // Example: base "B", metadata "V" and contentId "C" give "BVC". When the metadata key is
        // not found, an empty payload is returned even if the base was read.
        payload = base + value + contentId;
    } else {
        VELT_LOGE("was_get_metadata_key FAILED.");
    }
    VELT_LOGI("metaTag = %s", payload.c_str());
    return payload;
}

std::string CVELTLaunchHelper::m_makeAmazonPayload(std::string contentId, std::string amazonType)
{
    VELT_LOGI("contentId is %s, amazonType is %s", contentId.c_str(), amazonType.c_str());
    std::string prefix = "error";
    bool bKnown = false;
    for (const AmazonPrefix& entry : kAmazonPrefixes) {
        if (amazonType == entry.type) {
            prefix = entry.prefix;
            bKnown = true;
        }
    }
    // An unknown type is logged, but a payload is still built with the "error" prefix.
    if (!bKnown) {
        VELT_LOGE("[VELTActionManager][launchApp]amazon Type is wrong");
    }
    // Example: umd_show with contentId "42" gives values "--deepLinkParameter=#season/42".
    return ValuesPayload(prefix + contentId);
}

std::string CVELTLaunchHelper::m_makeNetflixPayload(std::string contentId)
{
    return "action_play_url&" + contentId;
}

std::string CVELTLaunchHelper::m_makeWebAppPayload(std::string appId, std::string contentId)
{
    bool bFound = false;
    bool bNull = false;
    std::string text = Metadata(kSearchFormatPath, appId, &bFound, &bNull);
    if (!bFound) {
        VELT_LOGE("getmetakey result is = WAS_FALSE!!");
    } else if (bNull) {
        VELT_LOGE("getmetakey result is = WAS_TRUE , BUT webapp get value = NULL!!");
    } else {
        VELT_LOGI("getmetakey result is = WAS_TRUE , webapp get value = %s", text.c_str());
    }
    // When the format was found and is non-empty, ReplaceStr is given it with
    // kContentIdPlaceholder and the content id. Otherwise the content id alone is wrapped, e.g.
    // {"values": "C"}.
    if (bFound && !text.empty()) {
        ReplaceStr(text, kContentIdPlaceholder, contentId);
        VELT_LOGI("length is not null. metaTag val is = %s", text.c_str());
    } else {
        text = contentId;
        VELT_LOGI("length is null. metaTag val is = %s", text.c_str());
    }
    const std::string payload = ValuesPayload(text);
    VELT_LOGI("retStr return val = %s", payload.c_str());
    return payload;
}

Json::Value CVELTLaunchHelper::m_launchApp(std::string launchType, std::string appId, std::string callerId,
                                           std::string payload, std::string contentId, std::string amazonType)
{
    VELT_LOGI("[CVELTLaunchHelper][m_webappLaunch] IN");
    const int rc = CVELTActionManager().launchApp(launchType, appId, callerId, payload, contentId, amazonType);
    Json::Value result = VELTMapResult(kWebLaunchRows, rc, "[m_launchApp] Case is abnormal. Need to Check.");
    // app_id is added here, next to the appId that m_finish adds to every result.
    result["app_id"] = appId;
    return result;
}

Json::Value CVELTLaunchHelper::m_launchNativeApp(std::string appId, const Json::Value& bundle)
{
    return VELTMapResult(kNativeLaunchRows, CVELTActionManager().launchNativeApp(appId, bundle), kAbnormalNative);
}

Json::Value CVELTLaunchHelper::m_moveDetailPage(std::string appId)
{
    VELT_LOGI("[CVELTLaunchHelper][m_moveDetailPage] IN");
    // A successful move reports result 1, which closes the pop-up application, since only 0, 13
    // and 14 keep it open.
    return VELTMapResult(kDetailPageRows, CVELTActionManager().moveStoreDetailPage(appId), kAbnormalDetail);
}
