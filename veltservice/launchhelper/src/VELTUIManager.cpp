/*
 * Shows pop-ups by launching a bridge application with a bundle of string pairs: a caller id, a
 * detail tag and translated texts. showMessagePopup binds the catalogue, finds the named row of
 * the layout table and adds its title, description and buttons. The toast and exit pop-ups send
 * fixed pairs. A launch failure is only logged.
 */
#include "VELTUIManager.h"

#include <aul.h>
#include <libintl.h>
#include <tzplatform_config.h>
#include <vconf.h>

#include "VELTCommonUtil.h"
#include "VELTLaunchBundle.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"

const char VELT_POPUP_BRIDGE_APP_ID[] = "com.zelmora.tv.qixLaunchBridge";

namespace {

const char kServiceId[] = "org.vireo.rerivudo";
const char kTextDomain[] = "rerivudo";
const char kPlaceholder[] = "<<A>>";
// The account site's address is configured in the settings store.
const char kAccountSiteKey[] = "db/velt/launch/account_site_url";
const char kDefaultAccountSite[] = "https://account.zelmora.com";

enum class Fill { None, AccountSite, AppName };

// One message pop-up: name selects the row, log is written when it is shown, detail goes as
// popup_detail, and the other texts are ids translated before sending; buttons end at the first
// nullptr.
struct PopupLayout {
    const char* name;
    const char* log;
    const char* detail;
    const char* title;
    const char* desc;
    const char* descTail;  // appended without a separator
    Fill fill;
    const char* buttons[3];
};

const PopupLayout kPopups[] = {
    {"updatePopup", "[CVELTUIManager][showMessagePopup] updatepopup IN!", "UPDATE", "COM_SID_INFORMATION_M_INFO",
     "COM_TV_SID_NEW_VERSION_APP_AVIAL_UPDATE", nullptr, Fill::None, {"COM_SID_UPDATE", "COM_UPDATE_LATER", nullptr}},
    {"loginPopup", "[CVELTUIManager][showMessagePopup] loginpopup IN!", "LOGIN", "COM_TV_SID_SIGN_IN",
     "COM_TV_SID_NEED_SIGN_IN_ZELMORA_ACCOUNT_SIGN", nullptr, Fill::None, {"COM_TV_SID_SIGN_IN", "COM_SID_CANCEL", nullptr}},
    {"certificationPopup", "[CVELTUIManager][showMessagePopup] certificationpopup IN!", "CERTIFICATE",
     "COM_SID_INFORMATION_M_INFO", "TV_SID_MIX_GAMES_KOR_GUIDE_MSG_2", nullptr, Fill::AccountSite,
     {"COM_SID_OK", nullptr, nullptr}},
    {"gamepadPopup", "[CVELTUIManager][showMessagePopup] gamepadpopup IN!", "GAMEPAD", "COM_SID_INFORMATION_M_INFO",
     "COM_TV_SID_MIX_NEED_CONNECT_USB_GAMEPAD", "COM_TV_SID_WANT_OPEN_IT_ANYWAY", Fill::AppName,
     {"COM_TV_OPEN_M_START", "COM_SID_CANCEL", "COM_TV_SID_GAMES_MSG_GAMEPAD_GUIDE"}},
    {"authenticationPopup", "[CVELTUIManager][showMessagePopup] authenticationpopup IN!", "AUTHENTICATE",
     "COM_SID_INFORMATION_M_INFO", "TV_SID_GAMES_KOR_GUIDE_MSG_1", nullptr, Fill::None, {"COM_SID_OK", nullptr, nullptr}},
    {"terminatePopup", "[CVELTUIManager][showMessagePopup] terminatepopup IN!", "TERMINATE", "COM_SID_INFORMATION_M_INFO",
     "COM_TV_SID_MIX_TERMINATED_NO_LONGER_AVAIL", nullptr, Fill::AppName, {"COM_SID_DELETE", "COM_SID_CANCEL", nullptr}},
};

// These are the bundle keys of the buttons by position, so a row's first button goes as button1.
const char* const kButtonKeys[3] = {"button1", "button2", "button3"};

std::string Translate(const char* id)
{
    return dgettext(kTextDomain, id);
}

// A fixed path under the platform root; empty when the platform cannot resolve it.
std::string RootPath(const char* path)
{
    // tzplatform_mkpath joins path onto the platform root; a null result becomes an empty string
    // so callers can test it.
    const char* resolved = tzplatform_mkpath(TZ_SYS_ROOT, path);
    return resolved != nullptr ? resolved : "";
}

// The shared directory wins over the service's own; when neither exists, no domain is bound and
// dgettext returns the ids unchanged.
void BindCatalogue()
{
    const std::string dov = RootPath("opt/share/DOV/empVelt_res/res/locale");
    const std::string own = RootPath("usr/apps/org.vireo.rerivudo/res/locale");
    if (!dov.empty() && CheckFileExist(dov.c_str())) {
        VELT_LOGI("[MAIN] use DOV po file!");
        bindtextdomain(kTextDomain, dov.c_str());
    } else if (!own.empty() && CheckFileExist(own.c_str())) {
        VELT_LOGI("[MAIN] use velt po file!");
        bindtextdomain(kTextDomain, own.c_str());
    } else {
        VELT_LOGE("[MAIN] no po file can use!");
    }
}

std::string AccountSite()
{
    // An empty value from the settings store falls back to the built-in site.
    const VELTPlatformText value = VELTReadVconfString(kAccountSiteKey);
    return value.strValue.empty() ? std::string(kDefaultAccountSite) : value.strValue;
}

void AddDescription(VELTBundlePairs& pairs, const PopupLayout& layout, const std::string& appName)
{
    std::string desc = Translate(layout.desc);
    if (layout.descTail != nullptr) {
        desc += Translate(layout.descTail);
    }
    // The tail is appended before substitution, so ReplaceStr sees the joined text.
    if (layout.fill == Fill::AccountSite) {
        ReplaceStr(desc, kPlaceholder, AccountSite());
    } else if (layout.fill == Fill::AppName) {
        ReplaceStr(desc, kPlaceholder, appName);
    }
    pairs.emplace_back("desc", desc);
}

void LaunchBridge(const VELTBundlePairs& pairs)
{
    VELTBundlePtr b = VELTMakeBundle(pairs);
    VELT_LOGI("appID = %s", VELT_POPUP_BRIDGE_APP_ID);
    // aul_launch_app answers a negative value on failure; the failure is only logged and the
    // caller is not told.
    if (aul_launch_app(VELT_POPUP_BRIDGE_APP_ID, b.get()) < 0) {
        VELT_LOGE("[CVELTUIManager][showMessagePopup] com.zelmora.tv.qixLaunchBridge aul launch failed");
    } else {
        VELT_LOGI("[CVELTUIManager][showMessagePopup] com.zelmora.tv.qixLaunchBridge aul launch success");
    }
}

}  // namespace

void CVELTUIManager::showMessagePopup(std::string popupName, std::string appName)
{
    VELT_LOGI("[VELTUIManager][showMessagePopup] IN !!");
    BindCatalogue();
    VELTBundlePairs pairs = {{"callerId", kServiceId}};
    // No row matches an unknown popupName, yet the bridge is still launched with only the callerId
    // pair.
    for (const PopupLayout& layout : kPopups) {
        if (popupName != layout.name) {
            continue;
        }
        VELT_LOGI("%s", layout.log);
        pairs.emplace_back("popup_detail", layout.detail);
        pairs.emplace_back("title", Translate(layout.title));
        AddDescription(pairs, layout, appName);
        // For example, the certification row has one button, so only button1 is sent; the gamepad
        // row fills all three.
        for (int i = 0; i < 3 && layout.buttons[i] != nullptr; ++i) {
            pairs.emplace_back(kButtonKeys[i], Translate(layout.buttons[i]));
        }
        // Names are unique in the table, so the first match ends the search.
        break;
    }
    LaunchBridge(pairs);
}

void CVELTUIManager::showToastPopup()
{
    // Relies on a catalogue bound by an earlier message pop-up of this process.
    LaunchBridge({{"callerId", kServiceId},
                  {"popup_detail", "TOAST_POPUP"},
                  {"desc", Translate("COM_TV_SID_DELETED_SUCCESSFULLY")}});
}

void CVELTUIManager::exitMessagePopup()
{
    // Sends only the caller id and the EXIT_POPUP tag, with no texts, so it needs no catalogue.
    LaunchBridge({{"callerId", kServiceId}, {"popup_detail", "EXIT_POPUP"}});
}
