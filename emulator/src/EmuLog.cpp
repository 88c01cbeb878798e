// __dlog_print: each line is formatted once, into a stack buffer (the heap
// only for long lines), in the device-log form
//   MM-DD HH:MM:SS.mmm P/TAG(PID:TID): message
// and handed whole to the sink. Also the "log" section ({"recent_lines": n}).
#include "EmuFailures.h"
#include "EmuLog.h"
#include "EmuSection.h"
#include "EmuValidate.h"
#include "VirtualTV.h"

#include <dlog.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace veltemu {
namespace {

const int kDlogInvalidParameter = -22;
const int kObservedLogLines = 200;
const int kDefaultRecentLines = 20000;
const int kMaxRecentLines = 1000000;

// Per thread, trivially destructible so that logging from static destructors
// after this thread's thread-locals are gone is still safe.
struct ThreadCache {
    time_t second;
    int tid;
    char stamp[16];  // "MM-DD HH:MM:SS", for this second
    char ids[32];    // "(PID:TID): ", for this thread
    std::size_t idsLen;
};
thread_local ThreadCache t_cache = {-1, 0, {0}, {0}, 0};

const std::size_t kStampLen = 14;
const std::size_t kFixedHeadLen = kStampLen + 7;  // stamp ".mmm P/"

std::atomic<int> g_pid{0};

void AfterFork()
{
    g_pid.store(static_cast<int>(::getpid()));
    t_cache.tid = 0;
}

int ProcessId()
{
    int pid = g_pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        static std::once_flag once;
        std::call_once(once, [] { pthread_atfork(nullptr, nullptr, AfterFork); });
        pid = static_cast<int>(::getpid());
        g_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

char PriorityLetter(int prio)
{
    static const char kLetters[] = "VDIWEF";  // DLOG_VERBOSE (2) .. DLOG_FATAL (7)
    return (prio >= DLOG_VERBOSE && prio <= DLOG_FATAL) ? kLetters[prio - DLOG_VERBOSE] : '?';
}

// Brings the cached stamp and ids up to date.
ThreadCache& CurrentCache(const struct timespec& now)
{
    ThreadCache& cache = t_cache;
    if (cache.second != now.tv_sec) {
        struct tm local;
        localtime_r(&now.tv_sec, &local);
        strftime(cache.stamp, sizeof(cache.stamp), "%m-%d %H:%M:%S", &local);
        cache.second = now.tv_sec;
    }
    if (cache.tid == 0) {
        cache.tid = static_cast<int>(::syscall(SYS_gettid));
        int n = std::snprintf(cache.ids, sizeof(cache.ids), "(%d:%d): ", ProcessId(), cache.tid);
        cache.idsLen = n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return cache;
}

// "MM-DD HH:MM:SS.mmm P/TAG(PID:TID): " without a terminator; by hand, since
// this runs for every line.
void WriteHeader(char* out, const ThreadCache& cache, long millis, char letter, const char* tag,
                 std::size_t tagLen)
{
    std::memcpy(out, cache.stamp, kStampLen);
    out[14] = '.';
    out[15] = static_cast<char>('0' + millis / 100);
    out[16] = static_cast<char>('0' + millis / 10 % 10);
    out[17] = static_cast<char>('0' + millis % 10);
    out[18] = ' ';
    out[19] = letter;
    out[20] = '/';
    std::memcpy(out + kFixedHeadLen, tag, tagLen);
    std::memcpy(out + kFixedHeadLen + tagLen, cache.ids, cache.idsLen);
}

const char kSourcePrefix[] = "%s: %s(%d) > ";
const std::size_t kSourcePrefixLen = sizeof(kSourcePrefix) - 1;

// Writes "FILE: FUNCTION(LINE) > " from the first three arguments, which it
// consumes; answers its length (cut short when out is too small).
std::size_t WriteSourcePrefix(char* out, std::size_t cap, va_list* ap)
{
    const char* file = va_arg(*ap, const char*);
    const char* function = va_arg(*ap, const char*);
    const int line = va_arg(*ap, int);
    char digits[16];
    char* end = digits + sizeof(digits);
    char* d = end;
    unsigned int value = line < 0 ? 0u - static_cast<unsigned int>(line) : static_cast<unsigned int>(line);
    do {
        *--d = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (line < 0) {
        *--d = '-';
    }
    const struct {
        const char* text;
        std::size_t len;
    } parts[] = {{file ? file : "(null)", std::strlen(file ? file : "(null)")},
                 {": ", 2},
                 {function ? function : "(null)", std::strlen(function ? function : "(null)")},
                 {"(", 1},
                 {d, static_cast<std::size_t>(end - d)},
                 {") > ", 4}};
    std::size_t len = 0;
    for (const auto& part : parts) {
        const std::size_t n = std::min(part.len, cap > len + 1 ? cap - len - 1 : 0);
        std::memcpy(out + len, part.text, n);
        len += n;
    }
    out[len] = '\0';
    return len;
}

// True when every conversion of fmt is %s, %d or %%: the library's messages
// almost all are, and these are written by hand below, in one pass.
bool OnlySimpleConversions(const char* fmt)
{
    for (const char* p = std::strchr(fmt, '%'); p != nullptr; p = std::strchr(p + 2, '%')) {
        if (p[1] != 's' && p[1] != 'd' && p[1] != '%') {
            return false;
        }
    }
    return true;
}

// Writes value's decimal digits ending just before end; answers the first.
char* DecimalBefore(char* end, int value)
{
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        *--end = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *--end = '-';
    }
    return end;
}

// Formats fmt (simple conversions only, as vsnprintf would) into out, as far
// as room bytes go; answers the whole length, so a caller whose text did not
// fit can make room and format again.
std::size_t FormatSimple(char* out, std::size_t room, const char* fmt, va_list* ap)
{
    std::size_t len = 0;
    auto put = [&](const char* text, std::size_t n) {
        if (len + n <= room) {
            std::memcpy(out + len, text, n);
        }
        len += n;
    };
    const char* p = fmt;
    for (const char* percent = std::strchr(p, '%'); percent != nullptr; percent = std::strchr(p, '%')) {
        put(p, static_cast<std::size_t>(percent - p));
        if (percent[1] == 's') {
            const char* text = va_arg(*ap, const char*);
            text = text != nullptr ? text : "(null)";
            put(text, std::strlen(text));
        } else if (percent[1] == 'd') {
            char digits[16];
            char* end = digits + sizeof(digits);
            char* first = DecimalBefore(end, va_arg(*ap, int));
            put(first, static_cast<std::size_t>(end - first));
        } else {
            put("%", 1);
        }
        p = percent + 2;
    }
    put(p, std::strlen(p));
    return len;
}

int FormatLine(int prio, const char* tag, const char* fmt, va_list ap)
{
    if (fmt == nullptr) {
        return kDlogInvalidParameter;
    }
    if (!EmuLogKeeps(prio)) {
        return 0;  // dropped, as a device log drops lines below its level
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const ThreadCache& cache = CurrentCache(now);
    const char* safeTag = tag != nullptr ? tag : "";
    const std::size_t tagLen = std::strlen(safeTag);
    const std::size_t head = kFixedHeadLen + tagLen + cache.idsLen;

    char stack[2048];
    char* buf = stack;
    std::size_t cap = sizeof(stack);
    std::unique_ptr<char[]> heap;
    if (head + 2 > cap) {  // an absurd tag
        cap = head + 256;
        heap.reset(new char[cap]);
        buf = heap.get();
    }
    WriteHeader(buf, cache, now.tv_nsec / 1000000, PriorityLetter(prio), safeTag, tagLen);

    // The library's lines all start with the same source prefix; writing it
    // by hand, and messages with simple conversions, spares vsnprintf's work.
    std::size_t prefixLen = 0;
    const char* rest = fmt;
    va_list args;  // a local list, so that it can be handed on by address
    va_copy(args, ap);
    if (std::strncmp(fmt, kSourcePrefix, kSourcePrefixLen) == 0) {
        prefixLen = WriteSourcePrefix(buf + head, cap - head, &args);
        rest = fmt + kSourcePrefixLen;
    }
    const std::size_t bodyAt = head + prefixLen;
    // Room for the body, a newline of our own and the terminator.
    auto reserve = [&](std::size_t bodyLen) {
        if (bodyAt + bodyLen + 2 > cap) {
            cap = bodyAt + bodyLen + 2;
            std::unique_ptr<char[]> bigger(new char[cap]);
            std::memcpy(bigger.get(), buf, bodyAt);
            heap = std::move(bigger);
            buf = heap.get();
        }
    };
    va_list again;
    va_copy(again, args);
    int body;
    if (OnlySimpleConversions(rest)) {
        // One pass for lines that fit the buffer, a second only for longer ones.
        const std::size_t room = cap > bodyAt + 2 ? cap - bodyAt - 2 : 0;
        const std::size_t bodyLen = FormatSimple(buf + bodyAt, room, rest, &args);
        if (bodyAt + bodyLen + 2 > cap) {
            reserve(bodyLen);
            FormatSimple(buf + bodyAt, bodyLen, rest, &again);
        }
        buf[bodyAt + bodyLen] = '\0';
        body = static_cast<int>(bodyLen);
    } else {
        body = std::vsnprintf(buf + bodyAt, cap - bodyAt, rest, args);
        if (body >= 0 && bodyAt + static_cast<std::size_t>(body) + 2 > cap) {
            reserve(static_cast<std::size_t>(body));
            std::vsnprintf(buf + bodyAt, cap - bodyAt, rest, again);
        }
    }
    va_end(args);
    va_end(again);
    if (body < 0) {
        return -1;
    }
    std::size_t len = bodyAt + static_cast<std::size_t>(body);
    if (body == 0 || buf[len - 1] != '\n') {
        buf[len++] = '\n';
        buf[len] = '\0';
    }
    EmuLogWrite(prio, buf, len);
    return static_cast<int>(len);
}

// The names of log levels, for the profile's "log.level" and SetLogLevel: the
// lowest priority the sink writes.
struct LogLevel {
    const char* name;
    int prio;
};
const LogLevel kLogLevels[] = {
    {"auto", kEmuLogAuto}, {"verbose", 0},          {"debug", DLOG_DEBUG}, {"info", DLOG_INFO},
    {"warning", DLOG_WARN}, {"error", DLOG_ERROR}, {"fatal", DLOG_FATAL}, {"none", DLOG_SILENT},
};

class LogSection : public EmuSection {
public:
    LogSection() { Apply(EmuDefaultSection("log"), EmuApply::Load); }

    const char* Name() const override { return "log"; }

    bool Validate(const Json::Value& value, EmuApply, const std::string& path,
                  std::string* error) const override
    {
        if (!EmuExpectMembers(value, path, {"recent_lines", "level"}, error)) {
            return false;
        }
        if (value.isMember("recent_lines") &&
            !EmuExpectInt(value["recent_lines"], EmuMemberPath(path, "recent_lines"), error, 0, kMaxRecentLines)) {
            return false;
        }
        if (!value.isMember("level")) {
            return true;
        }
        const std::string levelPath = EmuMemberPath(path, "level");
        int prio = 0;
        if (!EmuExpectString(value["level"], levelPath, error)) {
            return false;
        }
        if (!EmuLogLevelByName(value["level"].asString(), &prio)) {
            std::string names;
            for (const std::string& name : LogLevelNames()) {
                names += (names.empty() ? "" : ", ") + name;
            }
            return EmuInvalid(levelPath, "expected one of " + names, error);
        }
        return true;
    }

    void Apply(const Json::Value& value, EmuApply mode) override
    {
        if (value.isObject() && value.isMember("recent_lines")) {
            EmuLogSetCapacity(value["recent_lines"].asUInt());
        } else if (mode == EmuApply::Load) {
            EmuLogSetCapacity(kDefaultRecentLines);
        }
        int prio = kEmuLogAuto;
        if (value.isObject() && value.isMember("level") && EmuLogLevelByName(value["level"].asString(), &prio)) {
            EmuLogSetProfileLevel(prio);
        } else if (mode == EmuApply::Load) {
            EmuLogSetProfileLevel(kEmuLogAuto);
        }
    }

    std::vector<std::string> ObserveNames() const override { return {"log"}; }

    bool Observe(const std::string&, Json::Value* value) const override
    {
        *value = Json::Value(Json::arrayValue);
        for (const std::string& line : RecentLogLines(kObservedLogLines)) {
            value->append(line);
        }
        return true;
    }
};

}  // namespace

bool EmuLogLevelByName(const std::string& name, int* prio)
{
    for (const LogLevel& level : kLogLevels) {
        if (name == level.name) {
            *prio = level.prio;
            return true;
        }
    }
    return false;
}

std::vector<std::string> LogLevelNames()
{
    std::vector<std::string> names;
    for (const LogLevel& level : kLogLevels) {
        names.push_back(level.name);
    }
    return names;
}

EmuSection& EmuLogSection()
{
    static auto* section = new LogSection();
    return *section;
}

}  // namespace veltemu

extern "C" int dlog_is_enabled(log_id_t, int prio)
{
    return veltemu::EmuLogKeeps(prio) ? 1 : 0;
}

extern "C" int __dlog_vprint(log_id_t log_id, int prio, const char* tag, const char* fmt, va_list ap)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    return veltemu::FormatLine(prio, tag, fmt, ap);
}

extern "C" int __dlog_print(log_id_t log_id, int prio, const char* tag, const char* fmt, ...)
{
    int code = 0;
    if (veltemu::EmuFailed(__func__, &code)) {
        return code;
    }
    va_list ap;
    va_start(ap, fmt);
    int written = veltemu::FormatLine(prio, tag, fmt, ap);
    va_end(ap);
    return written;
}
