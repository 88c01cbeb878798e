// What the console shows, kept between looks at the virtual TV: the screen, the
// installed applications, the settings, and bounded records of the library's
// events, the TV's activity (launches, terminations, web-application actions,
// sign-in screens, source and channel switches, channel numbers sent to the
// multi-brand remote), the HTTP requests its servers received and the log's
// lines. Each look answers messages for the pages, one per thing that changed:
//   {"kind": "screen", "screen": {...}}        {"kind": "apps", "apps": [...]}
//   {"kind": "settings", "changed": {...}, "removed": [...]}
//   {"kind": "events" | "activity" | "http" | "log", "items": [...]}
// Console loop thread only; no locks.
#ifndef VELT_HOST_CONSOLE_WATCH_H
#define VELT_HOST_CONSOLE_WATCH_H

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

#include "ConsoleRecords.h"
#include "ConsoleScreen.h"

// What the console keeps: the most recent of each.
struct ConsoleBounds {
    static constexpr std::size_t kEvents = 500;
    static constexpr std::size_t kActivity = 200;
    static constexpr std::size_t kHttp = 200;
    static constexpr std::size_t kLogLines = 500;
    static constexpr std::size_t kEventBytes = 16384;   // an event's JSON text beyond this is clipped
    static constexpr std::size_t kRecordBytes = 4096;   // an activity record's
    static constexpr std::size_t kBodyBytes = 8192;     // an HTTP body's
    static constexpr std::size_t kHeaderBytes = 1024;   // a header value's
    static constexpr std::size_t kHeaders = 64;         // headers of one request
    static constexpr std::size_t kLineBytes = 4096;     // a log line's
};

class CConsoleWatch {
public:
    // Looks at the TV; appends the messages for what changed.
    void Poll(long long nowMs, std::vector<Json::Value>* messages);
    // Library events as composed, each with the time it came.
    void AddEvents(const std::vector<std::pair<Json::Value, long long>>& events, std::vector<Json::Value>* messages);
    // A click on button (1 to 3; 0 for the remote's Back key) of the pop-up
    // seq: when that pop-up is the one on the screen and has that button,
    // *reply is the bridge's reply request ({"popup", "button"}).
    bool PopupReply(long long seq, int button, Json::Value* reply) const;
    // The reply to the pop-up on the screen went out: the bridge closes it.
    void PopupAnswered(std::vector<Json::Value>* messages);
    // Everything kept, for a page that connects: {"kind": "snapshot", "screen",
    // "apps", "settings", "events", "activity", "http", "log"}.
    Json::Value Snapshot() const;

private:
    struct Tail {
        const char* what;             // the observation
        std::vector<Json::Value> seen;
    };
    void m_PollActivity(long long nowMs, std::vector<Json::Value>* messages);
    void m_PollHttp(long long nowMs, std::vector<Json::Value>* messages);
    void m_PollLog(std::vector<Json::Value>* messages);
    void m_PollSettings(std::vector<Json::Value>* messages);
    void m_PollApps(std::vector<Json::Value>* messages);
    void m_PollScreen(std::vector<Json::Value>* messages);
    void m_ComposeScreen(std::vector<Json::Value>* messages);
    Json::Value m_Item(long long nowMs);

    long long m_nSeq = 0;
    CConsoleRing m_events{ConsoleBounds::kEvents};
    CConsoleRing m_activity{ConsoleBounds::kActivity};
    CConsoleRing m_http{ConsoleBounds::kHttp};
    CConsoleRing m_log{ConsoleBounds::kLogLines};
    Tail m_stTails[7] = {{"launches", {}},        {"terminations", {}},     {"web_launches", {}},
                         {"web_app_actions", {}}, {"sso_screens", {}},      {"tv_service_calls", {}},
                         {"mbr_calls", {}}};
    std::size_t m_nHttpSeen[2] = {0, 0};  // request counts of the content server and the operator box
    std::vector<std::string> m_stLogSeen;
    Json::Value m_settings{Json::objectValue};
    Json::Value m_apps{Json::arrayValue};
    Json::Value m_titles{Json::objectValue};
    Json::Value m_screen;
    ScreenInputs m_screenInputs;  // as last observed
    CPopupTracker m_popups;
    CConsoleScreen m_screenMaker;
};

// The console never shows these request headers' values, only their length:
// the platform's credentials and the device's identifiers.
bool IsSecretHeader(const std::string& name);

#endif
