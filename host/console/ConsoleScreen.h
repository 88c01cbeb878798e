// What the TV's screen shows, from what the virtual TV recorded: the
// application in front, the source and channel, and the pop-up the bridge was
// last asked to show while the bridge is in front. Console loop thread only.
#ifndef VELT_HOST_CONSOLE_SCREEN_H
#define VELT_HOST_CONSOLE_SCREEN_H

#include <json/json.h>

#include <string>

// The platform application that shows the service's pop-ups and answers them.
extern const char* const kPopupBridgeId;

// The pop-up the bridge holds, from its launches in order.
class CPopupTracker {
public:
    // A launch of the bridge with its bundle (as observed); seq names the launch.
    // A dialog style replaces the pop-up, "EXIT_POPUP" closes it; toasts and
    // bundles without a style leave it.
    void Launched(const Json::Value& bundle, long long seq);
    // Answered from the console: the bridge closes its pop-up on a click.
    void Answered() { m_dialog = Json::Value(); }
    // {"seq", "style", "title", "desc", "buttons": [{"button": 1, "label"}]}, or null.
    const Json::Value& Dialog() const { return m_dialog; }

private:
    Json::Value m_dialog;
};

// The toast text of a bridge bundle, or "" when it is no toast.
std::string ToastText(const Json::Value& bundle);

// Observed state the screen is made of.
struct ScreenInputs {
    Json::Value running;    // observe "running"
    Json::Value tvService;  // observe "tv_service"
    Json::Value signin;     // observe "signin"
    Json::Value titles;     // application id -> title
};

class CConsoleScreen {
public:
    // {"app": {"appid", "title"} or null, "popup": dialog or null, "source",
    //  "source_state", "channel", "signed_in"}. The application shown is the
    // last one in front other than the bridge, which only draws over it.
    Json::Value Compose(const ScreenInputs& inputs, const CPopupTracker& popups);
    // True when the bridge was in front at the last Compose.
    bool BridgeInFront() const { return m_bBridgeInFront; }

private:
    Json::Value m_lastApp;  // the last application other than the bridge in front
    bool m_bBridgeInFront = false;
};

#endif
