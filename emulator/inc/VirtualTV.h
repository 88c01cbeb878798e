// Control surface of the virtual TV: the profile that sets its state, what it
// recorded, the log sink. Used by the host and by tests; the library never sees it.
// Every function is safe to call from any thread.
#ifndef VELT_EMULATOR_VIRTUAL_TV_H
#define VELT_EMULATOR_VIRTUAL_TV_H

#include <json/json.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace veltemu {

// The built-in profile: a plausible US television.
const Json::Value& DefaultProfile();

// Validates the profile and makes it the TV's state. A profile is laid over the
// built-in default unless it says "base": "empty". On an invalid profile nothing
// changes and *error names the offending member ("settings.db/x: ...").
// Recordings are cleared; settings registrations are kept; nothing is notified.
bool LoadProfile(const Json::Value& profile, std::string* error);
bool LoadProfileFile(const std::string& path, std::string* error);

// Lays a partial profile over the live state. Settings keys changed this way
// notify their subscribers like any other change.
bool MergeProfile(const Json::Value& partial, std::string* error);

// Back to the last loaded profile; recordings are cleared, settings
// registrations kept, nothing notified.
void Reset();

// What the library asked of the platform, by name ("launches", "settings", ...).
// False for an unknown name.
bool Observe(const std::string& what, Json::Value* value);
// Names Observe understands, for help texts and error messages.
std::vector<std::string> ObservableNames();

// Waits until every notification queued so far (settings changes, TV-service
// signals) has been delivered.
bool WaitNotificationsIdle(int timeout_ms);

// A channel search in the TV-service middleware ends: SIGNAL_SEARCH_CHANNEL_DONE
// (18) goes to every registered signal callback, on the notification thread.
void FinishChannelSearch();
// Sends any TV-service signal (ETVServiceSignal) the same way.
void EmitTVServiceSignal(int signal);

// Log sink: a file (appended), or standard error when the path is empty.
bool SetLogFile(const std::string& path, std::string* error);
// Which lines the sink writes: those of the named priority and above
// ("verbose" (every line), "debug", "info", "warning", "error", "fatal",
// "none"). "auto" leaves it to the profile's "log.level", whose own "auto"
// means warnings and errors while the sink is a terminal and every line
// otherwise. Outlives profile loads and resets. The recent lines keep every
// line whatever the level. False with *error for an unknown name.
bool SetLogLevel(const std::string& level, std::string* error);
// The names SetLogLevel and "log.level" take.
std::vector<std::string> LogLevelNames();
// Run around every write of log lines to the sink, for a program that shares
// the terminal with the log (a prompt): before, then the lines, then after.
// They run on the thread that writes the log, with the log's lock held, so
// they must not log. Empty functions: nothing runs.
void SetLogWriteHooks(std::function<void()> before, std::function<void()> after);
// Most recent log lines, oldest first (bounded in memory).
std::vector<std::string> RecentLogLines(std::size_t max);
void ClearRecentLog();
// Bytes the kept recent lines occupy (their buffers' capacity).
std::size_t RecentLogBytes();
// Writes out every line logged so far.
void FlushLog();

// Stops the TV's threads and flushes the log. Safe to call more than once.
void Shutdown();

}  // namespace veltemu

#endif
