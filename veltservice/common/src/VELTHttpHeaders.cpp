/*
 * Builds the header lines and full URL of a request from platform settings, the login state and
 * the caller's JSON. Every platform header value passes through HeaderLines, which runs
 * VELTIsHeaderSafe on it. A rejected value only marks the build as refused, so
 * VELTBuildPlatformHeaders still appends every other line before it returns false. Identity
 * headers depend on the disclaimer agreement and on bUsePSID and bApplicationEngine. The UserToken
 * header depends on the login state. URL resolution takes one of two paths. A direct URL is used
 * as given. A key path takes its server address from vconf under the key, and may gain the
 * target-group tag and vendor code.
 */
#include "VELTHttpHeaders.h"

#include <cstring>

#include <comss.h>
#include <sso.h>
#include <system_info.h>
#include <system_settings.h>
#include <vconf.h>

#include "VELTJsonAccessor.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"
#include "VELTPlatformString.h"
#include "VELTTVStatus.h"

// Ends every SmartTVClient header as "+VELT/" followed by this text.
const char* const kVELTServiceVersion = "20221013.1";

namespace {

const char kPolicyDateTimeKey[] = "db/comss/commlib_policy_datetime";
const char kServerAddressPrefix[] = "rtc/db/comss/gpmurl/";
const char kOwnMaker[] = "Zelmora";

// On failure *pList keeps the list it had, so the lines appended before it can still be freed with
// the record.
void AppendLine(curl_slist** pList, const std::string& strLine)
{
    curl_slist* pGrown = curl_slist_append(*pList, strLine.c_str());
    if (pGrown == nullptr) {
        VELT_LOGE("fail to append header %s", strLine.c_str());  // the list stays as it was
        return;
    }
    *pList = pGrown;
}

// The platform header lines of one request; a value that may not go into a
// header refuses the whole request.
struct HeaderLines {
    curl_slist** pList;
    bool bRefused;

    // After a refusal the later lines are still checked and appended; the only thing the caller
    // learns is bRefused.
    void Append(const std::string& strLine)
    {
        if (!VELTIsHeaderSafe(strLine)) {
            // Only the name: the value may be a secret.
            VELT_LOGE("header %s holds a control character; request refused",
                      strLine.substr(0, strLine.find(':')).c_str());
            bRefused = true;
            return;
        }
        AppendLine(pList, strLine);
    }
};

// A settings string, or empty when the platform has none.
bool ReadSetting(system_settings_key_e eKey, std::string* pValue)
{
    // The value is copied even when the setting is absent, so callers still send the header, with
    // an empty value.
    const VELTPlatformText value = VELTReadSettingsString(eKey);
    *pValue = value.strValue;
    return value.bPresent;
}

std::string ReadVconfString(const char* strKey)
{
    // Presence is dropped here: callers treat an empty string as no value.
    return VELTReadVconfString(strKey).strValue;
}

void AppendTokenHeaders(HeaderLines& lines)
{
    std::string strToken;
    // A missing token is only logged: the request still carries an "AToken: " line with nothing
    // after it.
    if (!ReadSetting(SYSTEM_SETTINGS_KEY_AUTH_TOKEN, &strToken)) {
        VELT_LOGE("AToken is NULL!!");
    }
    lines.Append("AToken: " + strToken);
    // Tokens are secrets: the log shows only their length.
    VELT_LOGI("atokenHeader = AToken: <%zu bytes>", strToken.size());
}

void AppendIdentityHeader(const VELTHeaderRequest& request, HeaderLines& lines)
{
    const int nAgreed = CVELTTVStatus::GetInstance()->GetDefaultdisclaimeragree();
    VELT_LOGI("defaultdisclaimeragree : isAgree = %d", nAgreed);
    // Without the agreement no identity header is sent at all, PSID or DUID; any non-zero value
    // counts as agreed.
    if (nAgreed == 0) {
        VELT_LOGI("The portavo has not been agreed!");
        return;
    }
    // bUsePSID picks the PSID for either engine, and only the header name's case differs; the
    // library's engine without PSID sends no identity line.
    if (request.bUsePSID) {
        std::string strPsid;
        if (!ReadSetting(SYSTEM_SETTINGS_KEY_PSID, &strPsid)) {
            VELT_LOGE("PSID is NULL!!");
        }
        const char* strName = request.bApplicationEngine ? "PSID" : "psid";
        lines.Append(std::string(strName) + ": " + strPsid);
        // Identifiers of the device, like the tokens: the log shows only their length.
        VELT_LOGI("psidHeader = %s: <%zu bytes>", strName, strPsid.size());
    } else if (request.bApplicationEngine) {
        std::string strDuid;
        if (!ReadSetting(SYSTEM_SETTINGS_KEY_DUID, &strDuid)) {
            VELT_LOGE("DUID is NULL!!");
        }
        lines.Append("DUID: " + strDuid);
        VELT_LOGI("duidHeader = DUID: <%zu bytes>", strDuid.size());
    }
}

void AppendUserTokenHeader(HeaderLines& lines)
{
    int nState = 0;
    int nRet = sso_get_login_state(&nState);
    VELT_LOGI("m_sso_get_login_state resultValue is %d", nRet);
    VELT_LOGI("nState value is [%d]", nState);
    // A failed call or any state other than logged in leaves the header out silently.
    if (nRet != SSO_ERROR_NONE || nState != SSO_LOGIN_STATE_LOGGED_IN) {
        return;
    }
    char* pRaw = nullptr;
    nRet = sso_get_auth_token(&pRaw);
    VELTPlatformString token(pRaw);
    // A failed token read also just omits the header; only a non-null token is sent.
    if (nRet != SSO_ERROR_NONE || !token) {
        return;
    }
    lines.Append(std::string("UserToken: ") + token.get());
    VELT_LOGI("SSOTokenHeader = UserToken: <%zu bytes>", std::strlen(token.get()));
}

void AppendClientHeader(const VELTHeaderRequest& request, HeaderLines& lines)
{
    const VELTPlatformText swVersion = VELTReadInfoString(SYSTEM_INFO_KEY_PRODUCT_SW_VERSION);
    // A failed read is only logged; the line is still built from whatever strValue holds.
    if (swVersion.nRet != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGE("get data error: ret = %d", swVersion.nRet);
    }
    const std::string& strSwVersion = swVersion.strValue;
    VELT_LOGI("ProductSWVersion = [%s]", strSwVersion.c_str());

    std::string strServerVersion;
    if (!ReadSetting(SYSTEM_SETTINGS_KEY_CONTENT_SERVER_VERSION, &strServerVersion)) {
        VELT_LOGE("korvalenVstr is NULL!!");
    }
    VELT_LOGI("korvalenVstr = %s", strServerVersion.c_str());

    // With software version "A1", server version "B2", client version "C3" and no policy date, the
    // line becomes "SmartTVClient: OTN-FW/A1+T-KORVALEN/B2+C3+VELT/" plus kVELTServiceVersion.
    std::string strLine = "SmartTVClient: OTN-FW/" + strSwVersion + "+T-KORVALEN/" + strServerVersion;
    if (!request.strClientVer.empty()) {
        strLine += "+" + request.strClientVer;
    }
    const std::string strPolicyDateTime = ReadVconfString(kPolicyDateTimeKey);
    if (!strPolicyDateTime.empty()) {
        strLine += "+DODDatetime/" + strPolicyDateTime;
    }
    strLine += std::string("+VELT/") + kVELTServiceVersion;
    lines.Append(strLine);
    VELT_LOGI("smartTVClientHeader = %s", strLine.c_str());
}

}  // namespace

bool VELTIsHeaderSafe(const std::string& strText)
{
    for (const char c : strText) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Every byte below 0x20 is rejected, tab as well as CR and LF, and so is 0x7f; bytes from
        // 0x80 up pass, so UTF-8 text is allowed.
        if (u < 0x20 || u == 0x7f) {
            return false;
        }
    }
    return true;
}

bool VELTBuildPlatformHeaders(const VELTHeaderRequest& request, curl_slist** pList)
{
    // Freeing first means building twice for one record gives one set of lines, not two.
    if (*pList != nullptr) {
        curl_slist_free_all(*pList);
        *pList = nullptr;
    }
    // bRefused starts false, and only a value rejected by Append sets it, so the return reflects
    // every line built below.
    HeaderLines lines{pList, false};
    lines.Append("Content-Type: application/json; charset=UTF-8");
    lines.Append("Accept: application/json");
    AppendTokenHeaders(lines);
    const std::string strCache = "Cache-Control: no-cache";
    lines.Append(strCache);
    VELT_LOGI("cacheHeader = %s", strCache.c_str());
    const std::string strEncoding = "Accept-Encoding: gzip, deflate";
    lines.Append(strEncoding);
    VELT_LOGI("encodingHeader = %s", strEncoding.c_str());
    // Only the applications' engine names the caller, and the caller's name passes the same check
    // as platform values.
    if (request.bApplicationEngine) {
        const std::string strCaller = "X-Vd-Caller: " + request.strCaller;
        lines.Append(strCaller);
        VELT_LOGI("XVdCallHeader = %s", strCaller.c_str());
    }
    AppendIdentityHeader(request, lines);
    AppendUserTokenHeader(lines);
    std::string strCountry;
    if (!ReadSetting(SYSTEM_SETTINGS_KEY_COUNTRY_CODE, &strCountry)) {
        VELT_LOGE("country code is NULL!!");
    }
    const std::string strCountryLine = "Country: " + strCountry;
    lines.Append(strCountryLine);
    VELT_LOGI("countryHeader = %s", strCountryLine.c_str());
    AppendClientHeader(request, lines);
    return !lines.bRefused;
}

bool VELTAppendCallerHeaders(const Json::Value& headerList, curl_slist** pList, std::vector<std::string>* pKept)
{
    // A missing, non-array or empty headerList is accepted with nothing appended.
    if (headerList.type() != Json::arrayValue || headerList.empty()) {
        return true;
    }
    VELT_LOGI("headerList length = %d", static_cast<int>(headerList.size()));
    for (Json::ArrayIndex i = 0; i < headerList.size(); ++i) {
        std::string strLine;
        // Elements that are not strings are skipped without a log line.
        if (!getStringData(headerList[i], &strLine)) {
            continue;
        }
        // Lines appended before the bad one stay in the list and in *pKept; later elements are not
        // looked at.
        if (!VELTIsHeaderSafe(strLine)) {
            VELT_LOGE("headerList[%d] holds a control character; request refused: %s", static_cast<int>(i),
                      strLine.c_str());
            return false;
        }
        VELT_LOGI("headerList[%d] = %s", static_cast<int>(i), strLine.c_str());
        AppendLine(pList, strLine);
        if (pKept != nullptr) {
            pKept->push_back(strLine);
        }
    }
    return true;
}

static bool ResolveDirectUrl(const VELTUrlRequest& request, std::string* pFullUrl, std::string* pReason)
{
    // Only whether "http" appears somewhere in strUrl is checked; the text is then used as given.
    const size_t pos = request.strUrl.find("http");
    VELT_LOGI("fins http pos = %d", pos == std::string::npos ? -1 : static_cast<int>(pos));
    if (pos == std::string::npos) {
        VELT_LOGE("the url is illegal");
        *pReason = "the url is illegal";
        return false;
    }
    *pFullUrl = request.strUrl;
    if (!request.strParam.empty()) {
        *pFullUrl += "?" + request.strParam;
    }
    return true;
}

static void AppendTargetGroupTag(const std::string& strKey, std::string* pFullUrl)
{
    VELT_LOGI("comss_get_target_group_tag_by_service key= %s", strKey.c_str());
    char* pRaw = nullptr;
    int nRet = comss_get_target_group_tag_by_service(strKey.c_str(), &pRaw);
    VELTPlatformString tag(pRaw);
    VELT_LOGI("comss_get_target_group_tag_by_service ret = %s", tag ? tag.get() : "");
    VELT_LOGI("comss_get_target_group_tag_by_service COMSSRESULT = %d", nRet);
    // The tag is added only when the call succeeds and returns a non-empty tag.
    if (nRet == COMSS_ERROR_NONE && tag && tag.get()[0] != '\0') {
        *pFullUrl += std::string("&targetgrouptag=") + tag.get();
        VELT_LOGI("bSmartTVHeader => targetgrouptag strUrl=%s", pFullUrl->c_str());
    }
}

static void AppendVendorCode(std::string* pFullUrl)
{
    const VELTPlatformText maker = VELTReadInfoCustomString(SYSTEM_INFO_CUSTOM_KEY_MANUFACTURER);
    VELT_LOGI("manufacturer = %s", maker.strValue.c_str());
    // The vendor code is added only when the manufacturer is known and differs from kOwnMaker.
    if (maker.bPresent && maker.strValue != kOwnMaker) {
        *pFullUrl += "&vdvendorcode=" + maker.strValue;
        VELT_LOGI("other => vdvendorcode strUrl=%s", pFullUrl->c_str());
    }
}

static bool ResolveKeyPath(const VELTUrlRequest& request, std::string* pFullUrl, std::string* pReason)
{
    // A leading "/" stays part of the key; a path without any further "/" has no key.
    const size_t slash = request.strUrl.find('/', 1);
    // "/svc/list" has its next '/' at index 4, so the key is "/svc"; "svc/list" gives "svc";
    // "/svc" gives an empty key and no vconf lookup.
    const std::string strKey = slash == std::string::npos ? std::string() : request.strUrl.substr(0, slash);
    VELT_LOGI("key = %s", strKey.c_str());
    const VELTPlatformText address =
        strKey.empty() ? VELTPlatformText() : VELTReadVconfString((kServerAddressPrefix + strKey).c_str());
    VELT_LOGI("vconf_get_str ret = %s", address.strValue.c_str());
    if (!address.bPresent) {
        VELT_LOGE("can not get the gpmurl of %s", strKey.c_str());
        *pReason = "fail to get the gpmurl";
        return false;
    }
    *pFullUrl = address.strValue + "/" + request.strUrl;
    if (!request.strParam.empty()) {
        *pFullUrl += "?" + request.strParam;
    }
    // Both additions start with '&' and come after whatever query strParam gave.
    if (request.bTagAndVendor) {
        AppendTargetGroupTag(strKey, pFullUrl);
        AppendVendorCode(pFullUrl);
    }
    return true;
}

bool VELTResolveUrl(const VELTUrlRequest& request, std::string* pFullUrl, std::string* pReason)
{
    // bSmartTVHeader, the flag that asks for platform headers, also selects key-path resolution.
    return request.bSmartTVHeader ? ResolveKeyPath(request, pFullUrl, pReason)
                                  : ResolveDirectUrl(request, pFullUrl, pReason);
}
