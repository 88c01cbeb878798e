/*
 * Polls the virtual TV through veltemu observations, turns each change into messages for the
 * console's pages and keeps the latest state for snapshots. Poll runs the m_Poll steps in a fixed
 * order. List-like recordings are diffed against what was seen last, either with FirstNewItem or
 * by request counts, and each new record becomes a numbered item stored in a CConsoleRing. The
 * screen is recomposed from fresh inputs and the pop-up tracker. PopupReply checks a click on a
 * pop-up, and PopupAnswered then clears that pop-up.
 */
#include "ConsoleWatch.h"

#include <EmuLocalServers.h>
#include <VirtualTV.h>

#include <algorithm>
#include <cctype>

namespace {

// Observe writes into value, which starts as null, and whatever it leaves there is returned.
Json::Value Observed(const char* what)
{
    Json::Value value;
    veltemu::Observe(what, &value);
    return value;
}

Json::Value Message(const char* kind)
{
    Json::Value message(Json::objectValue);
    message["kind"] = kind;
    return message;
}

Json::Value ItemsMessage(const char* kind, Json::Value items)
{
    Json::Value message = Message(kind);
    message["items"] = std::move(items);
    return message;
}

// The lambda takes unsigned char, so bytes above 127 reach std::tolower as valid values.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Text(const Json::Value& value)
{
    return value.isString() ? value.asString() : std::string();
}

// A received request as the console shows it: secrets hidden, texts clipped.
Json::Value ShownRequest(const Json::Value& request)
{
    Json::Value shown(Json::objectValue);
    shown["method"] = ClipText(Text(request["method"]), ConsoleBounds::kHeaderBytes);
    shown["uri"] = ClipText(Text(request["uri"]), ConsoleBounds::kHeaderBytes);
    shown["headers"] = Json::Value(Json::arrayValue);
    for (const Json::Value& header : ArrayItems(request["headers"])) {
        // Copying stops at kHeaders headers or at the first entry that is not a [name, value]
        // pair; every header after that point is dropped.
        if (shown["headers"].size() >= ConsoleBounds::kHeaders || !header.isArray() || header.size() != 2) {
            break;
        }
        const std::string name = ClipText(Text(header[0]), ConsoleBounds::kHeaderBytes);
        const std::string value = Text(header[1]);
        Json::Value pair(Json::arrayValue);
        pair.append(name);
        // A secret header shows only its length: a 20-byte cookie value becomes "(hidden, 20
        // bytes)". Its name is still cut to kHeaderBytes and shown.
        pair.append(IsSecretHeader(name) ? "(hidden, " + std::to_string(value.size()) + " bytes)"
                                         : ClipText(value, ConsoleBounds::kHeaderBytes));
        shown["headers"].append(pair);
    }
    shown["body"] = ClipText(Text(request["body"]), ConsoleBounds::kBodyBytes);
    shown["body_bytes"] = request["body_bytes"];
    return shown;
}

// {key: {"type": "int" | "bool" | "double" | "string", "value"}}: a page
// cannot tell 1.0 from 1 once parsed, and an edit keeps the key's type.
Json::Value TypedSettings(const Json::Value& settings)
{
    Json::Value typed(Json::objectValue);
    for (const std::string& key : settings.getMemberNames()) {
        const Json::Value& value = settings[key];
        const Json::ValueType kind = value.type();
        // Null values, arrays and objects are also labelled "string". A value of 1.0 is realValue
        // and so "double", while 1 is "int".
        const char* type = kind == Json::booleanValue                             ? "bool"
                           : kind == Json::intValue || kind == Json::uintValue ? "int"
                           : kind == Json::realValue                           ? "double"
                                                                               : "string";
        typed[key]["type"] = type;
        typed[key]["value"] = value;
    }
    return typed;
}

struct LocalServer {
    const char* what;
    const veltemu::EmuHttpServer& (*server)();
};

// The order here matches m_nHttpSeen: index 0 is the content server and index 1 is the operator
// box.
const LocalServer kServers[] = {
    {"content_server", veltemu::ContentServer},
    {"operator_box", veltemu::OperatorBox},
};

}  // namespace

bool IsSecretHeader(const std::string& name)
{
    static const char* const kSecret[] = {"atoken",        "usertoken",           "psid",   "duid",
                                          "authorization", "proxy-authorization", "cookie", "set-cookie"};
    // Matching is exact after lowercasing, so "Cookie" is secret but "X-Cookie" is not.
    const std::string lower = Lower(name);
    return std::any_of(std::begin(kSecret), std::end(kSecret), [&lower](const char* secret) { return lower == secret; });
}

Json::Value CConsoleWatch::m_Item(long long nowMs)
{
    Json::Value item(Json::objectValue);
    // One counter numbers items of every kind, so seq orders events, activity, HTTP and log items
    // against each other. The pop-up tracker reuses this number as a dialog's seq.
    item["seq"] = static_cast<Json::Int64>(++m_nSeq);
    item["time"] = static_cast<Json::Int64>(nowMs);
    return item;
}

void CConsoleWatch::Poll(long long nowMs, std::vector<Json::Value>* messages)
{
    // Activity first: bridge launches decide the pop-up the screen shows.
    m_PollActivity(nowMs, messages);
    // Apps come before the screen because m_PollScreen reads the titles that m_PollApps has just
    // stored.
    m_PollApps(messages);
    m_PollScreen(messages);
    m_PollSettings(messages);
    m_PollHttp(nowMs, messages);
    m_PollLog(messages);
}

void CConsoleWatch::m_PollActivity(long long nowMs, std::vector<Json::Value>* messages)
{
    Json::Value items(Json::arrayValue);
    for (Tail& tail : m_stTails) {
        // now is the whole recording. FirstNewItem, checked against what was seen last, picks the
        // new records: seen [a, b, c] and now [b, c, d] yield only d.
        std::vector<Json::Value> now = ArrayItems(Observed(tail.what));
        const bool launches = std::string(tail.what) == "launches";
        for (std::size_t i = FirstNewItem(tail.seen, now); i < now.size(); ++i) {
            const Json::Value& record = now[i];
            Json::Value item = m_Item(nowMs);
            item["what"] = tail.what;
            item["record"] = ClipJson(record, ConsoleBounds::kRecordBytes);
            // Only bridge launches that carry a pid reach the tracker. The dialog's seq is this
            // activity item's seq, which PopupReply later requires.
            if (launches && record["appid"] == kPopupBridgeId && record.isMember("pid")) {
                m_popups.Launched(record["bundle"], m_nSeq);
                const std::string toast = ToastText(record["bundle"]);
                if (!toast.empty()) {
                    item["toast"] = toast;
                }
            }
            m_activity.Add(item);
            items.append(item);
        }
        // seen is replaced even when nothing was new, so the next look compares against this
        // recording.
        tail.seen = std::move(now);
    }
    if (!items.empty()) {
        messages->push_back(ItemsMessage("activity", std::move(items)));
    }
}

void CConsoleWatch::m_PollApps(std::vector<Json::Value>* messages)
{
    const Json::Value installed = Observed("installed_apps");
    Json::Value apps(Json::arrayValue);
    Json::Value titles(Json::objectValue);
    for (const std::string& id : installed.getMemberNames()) {
        const std::string title = Text(installed[id]["app_title"]);
        titles[id] = title.empty() ? id : title;
        Json::Value app(Json::objectValue);
        app["id"] = id;
        app["title"] = titles[id];
        apps.append(app);
    }
    // Titles are always refreshed, but an apps message goes out only when the list differs from
    // the last one sent.
    m_titles = titles;
    if (apps != m_apps) {
        m_apps = apps;
        Json::Value message = Message("apps");
        message["apps"] = apps;
        messages->push_back(std::move(message));
    }
}

void CConsoleWatch::m_PollScreen(std::vector<Json::Value>* messages)
{
    m_screenInputs.running = Observed("running");
    m_screenInputs.tvService = Observed("tv_service");
    m_screenInputs.signin = Observed("signin");
    m_screenInputs.titles = m_titles;
    m_ComposeScreen(messages);
}

void CConsoleWatch::m_ComposeScreen(std::vector<Json::Value>* messages)
{
    Json::Value screen = m_screenMaker.Compose(m_screenInputs, m_popups);
    // The new screen is compared with the last composed one, so an unchanged screen sends nothing.
    if (screen != m_screen) {
        m_screen = screen;
        Json::Value message = Message("screen");
        message["screen"] = screen;
        messages->push_back(std::move(message));
    }
}

void CConsoleWatch::m_PollSettings(std::vector<Json::Value>* messages)
{
    const Json::Value settings = TypedSettings(Observed("settings"));
    Json::Value changed(Json::objectValue);
    Json::Value removed(Json::arrayValue);
    for (const std::string& key : settings.getMemberNames()) {
        // A key counts as changed when it is new or when its type or value differs, so 1 turning
        // into 1.0 is reported.
        if (!m_settings.isMember(key) || m_settings[key] != settings[key]) {
            changed[key] = settings[key];
        }
    }
    for (const std::string& key : m_settings.getMemberNames()) {
        if (!settings.isMember(key)) {
            removed.append(key);
        }
    }
    if (changed.empty() && removed.empty()) {
        return;
    }
    m_settings = settings;
    Json::Value message = Message("settings");
    message["changed"] = changed;
    message["removed"] = removed;
    messages->push_back(std::move(message));
}

void CConsoleWatch::m_PollHttp(long long nowMs, std::vector<Json::Value>* messages)
{
    Json::Value items(Json::arrayValue);
    for (std::size_t s = 0; s < sizeof(kServers) / sizeof(kServers[0]); ++s) {
        // The recording is read only when it grew: it may hold large bodies.
        if (kServers[s].server().RequestCount() == m_nHttpSeen[s]) {
            continue;
        }
        const Json::Value observed = Observed(kServers[s].what);
        const std::size_t count = observed["request_count"].isIntegral()
                                      ? static_cast<std::size_t>(observed["request_count"].asLargestUInt())
                                      : 0;
        const Json::Value& requests = observed["requests"];
        // A smaller count: a reset cleared the recording.
        std::size_t fresh = count >= m_nHttpSeen[s] ? count - m_nHttpSeen[s] : count;
        // Example: with 10 seen, a count of 13 and 5 requests kept, fresh is 3 and items come from
        // index 2 to 4. After a reset to a count of 4, all 4 are fresh unless fewer are kept.
        fresh = std::min<std::size_t>(fresh, requests.isArray() ? requests.size() : 0);
        for (Json::ArrayIndex i = requests.size() - static_cast<Json::ArrayIndex>(fresh); i < requests.size(); ++i) {
            Json::Value item = m_Item(nowMs);
            item["server"] = kServers[s].what;
            item["request"] = ShownRequest(requests[i]);
            m_http.Add(item);
            items.append(item);
        }
        // The count is remembered rather than the number shown, so requests already dropped from
        // the recording are not counted again.
        m_nHttpSeen[s] = count;
    }
    if (!items.empty()) {
        messages->push_back(ItemsMessage("http", std::move(items)));
    }
}

void CConsoleWatch::m_PollLog(std::vector<Json::Value>* messages)
{
    std::vector<std::string> now = veltemu::RecentLogLines(ConsoleBounds::kLogLines);
    Json::Value items(Json::arrayValue);
    for (std::size_t i = FirstNewItem(m_stLogSeen, now); i < now.size(); ++i) {
        Json::Value item(Json::objectValue);
        // Log items take a seq from the shared counter but carry no time.
        item["seq"] = static_cast<Json::Int64>(++m_nSeq);
        item["line"] = ClipText(now[i], ConsoleBounds::kLineBytes);
        m_log.Add(item);
        items.append(item);
    }
    m_stLogSeen = std::move(now);
    if (!items.empty()) {
        messages->push_back(ItemsMessage("log", std::move(items)));
    }
}

void CConsoleWatch::AddEvents(const std::vector<std::pair<Json::Value, long long>>& events,
                              std::vector<Json::Value>* messages)
{
    Json::Value items(Json::arrayValue);
    for (const auto& event : events) {
        // The time is the one the event arrived with, not the time of this look.
        Json::Value item = m_Item(event.second);
        const Json::Value& id = event.first.isObject() ? event.first["id"] : Json::Value::nullSingleton();
        // An event that is not an object, or has no string id, gets an empty id.
        item["id"] = id.isString() ? ClipText(id.asString(), ConsoleBounds::kHeaderBytes) : std::string();
        item["event"] = ClipJson(event.first, ConsoleBounds::kEventBytes);
        m_events.Add(item);
        items.append(item);
    }
    if (!items.empty()) {
        messages->push_back(ItemsMessage("events", std::move(items)));
    }
}

bool CConsoleWatch::PopupReply(long long seq, int button, Json::Value* reply) const
{
    const Json::Value& dialog = m_popups.Dialog();
    // A click counts only for the dialog now on screen: the bridge must be in front and seq must
    // name the latest dialog, so a click on an older dialog returns false.
    if (!m_screenMaker.BridgeInFront() || dialog.isNull() || dialog["seq"].asInt64() != seq) {
        return false;
    }
    *reply = Json::Value(Json::objectValue);
    if (button == 0) {
        (*reply)["popup"] = "RETURN";  // the remote's Back key closes a pop-up
        return true;
    }
    // Example: for a dialog with buttons 1 and 3, a click on 3 answers with the dialog's style and
    // button 3, while a click on 2 returns false.
    for (const Json::Value& shown : dialog["buttons"]) {
        if (shown["button"].asInt() == button) {
            (*reply)["popup"] = dialog["style"];
            (*reply)["button"] = button;
            return true;
        }
    }
    return false;
}

void CConsoleWatch::PopupAnswered(std::vector<Json::Value>* messages)
{
    m_popups.Answered();
    // Recomposing at once sends a screen message whose popup is null, without waiting for the next
    // Poll.
    m_ComposeScreen(messages);
}

Json::Value CConsoleWatch::Snapshot() const
{
    Json::Value snapshot = Message("snapshot");
    snapshot["screen"] = m_screen;
    snapshot["apps"] = m_apps;
    snapshot["settings"] = m_settings;
    // Each ring lists its items oldest first, so a new page sees records in the order the stream
    // sent them.
    snapshot["events"] = m_events.ToJson();
    snapshot["activity"] = m_activity.ToJson();
    snapshot["http"] = m_http.ToJson();
    snapshot["log"] = m_log.ToJson();
    return snapshot;
}
