/*
 * Builds the console's screen record from observed TV state. CPopupTracker is fed the bridge's
 * launch bundles in order and keeps the latest dialog. CConsoleScreen::Compose reads that dialog
 * together with ScreenInputs, and it remembers the last application in front other than the bridge
 * so that application stays shown.
 */
#include "ConsoleScreen.h"

#include "ConsoleRecords.h"

const char* const kPopupBridgeId = "com.zelmora.tv.qixLaunchBridge";

namespace {

const int kStatusFocused = 2;  // aul's STATUS_FOCUS
const std::size_t kMaxTextBytes = 1024;
const int kMaxButtons = 3;

// A bundle that is not an object, a missing key and a non-string value all give "". Strings are
// cut to kMaxTextBytes.
std::string BundleText(const Json::Value& bundle, const std::string& key)
{
    const Json::Value& value = bundle.isObject() ? bundle[key] : Json::Value::nullSingleton();
    return value.isString() ? ClipText(value.asString(), kMaxTextBytes) : std::string();
}

// The focused application of the running list (the last one, should there be several).
std::string FocusedApp(const Json::Value& running)
{
    // Each focused entry overwrites focused, so the last one in list order wins; a list that is
    // not an array gives "".
    std::string focused;
    for (const Json::Value& app : ArrayItems(running)) {
        if (app["status"].isInt() && app["status"].asInt() == kStatusFocused && app["appid"].isString()) {
            focused = app["appid"].asString();
        }
    }
    return focused;
}

}  // namespace

void CPopupTracker::Launched(const Json::Value& bundle, long long seq)
{
    const std::string style = BundleText(bundle, "popup_detail");
    if (style == "EXIT_POPUP") {
        m_dialog = Json::Value();
        return;
    }
    // A bundle without popup_detail, or a toast, leaves the current dialog as it is; ToastText
    // reports toasts instead.
    if (style.empty() || style == "TOAST_POPUP") {
        return;
    }
    Json::Value dialog(Json::objectValue);
    dialog["seq"] = static_cast<Json::Int64>(seq);
    dialog["style"] = style;
    dialog["title"] = BundleText(bundle, "title");
    dialog["desc"] = BundleText(bundle, "desc");
    dialog["buttons"] = Json::Value(Json::arrayValue);
    // Buttons keep their bundle numbers: labels only in button1 and button3 give two entries
    // numbered 1 and 3, which PopupReply matches against the clicked number.
    for (int number = 1; number <= kMaxButtons; ++number) {
        const std::string label = BundleText(bundle, "button" + std::to_string(number));
        if (!label.empty()) {
            Json::Value button(Json::objectValue);
            button["button"] = number;
            button["label"] = label;
            dialog["buttons"].append(button);
        }
    }
    m_dialog = dialog;
}

std::string ToastText(const Json::Value& bundle)
{
    return BundleText(bundle, "popup_detail") == "TOAST_POPUP" ? BundleText(bundle, "desc") : std::string();
}

Json::Value CConsoleScreen::Compose(const ScreenInputs& inputs, const CPopupTracker& popups)
{
    const std::string focused = FocusedApp(inputs.running);
    m_bBridgeInFront = focused == kPopupBridgeId;
    // When nothing is focused, or the bridge is, m_lastApp keeps the previous application, so the
    // screen still names what the bridge draws over.
    if (!focused.empty() && !m_bBridgeInFront) {
        m_lastApp = Json::Value(Json::objectValue);
        m_lastApp["appid"] = focused;
        const Json::Value& title = inputs.titles[focused];
        m_lastApp["title"] = title.isString() ? title.asString() : focused;
    }
    Json::Value screen(Json::objectValue);
    screen["app"] = m_lastApp;
    // The dialog shows only while the bridge is in front; the tracker keeps it otherwise.
    screen["popup"] = m_bBridgeInFront ? popups.Dialog() : Json::Value();
    const Json::Value& tv = inputs.tvService;
    screen["source"] = tv["current_source"];
    screen["source_state"] = tv["source_state"];
    screen["service_id"] = tv["current_service"];
    screen["channel"] = tv["channel"];
    // Counts as signed in only when login_state is the integer 1.
    screen["signed_in"] = inputs.signin["login_state"].isInt() && inputs.signin["login_state"].asInt() == 1;
    return screen;
}
