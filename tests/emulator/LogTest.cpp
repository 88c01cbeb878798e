// The platform log: line form, the bounded capture and the file sink.
#include "TvTestSupport.h"

#include <VirtualTV.h>
#include <dlog.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

class LogTest : public velttest::TvTest {};

std::string LastLine()
{
    std::vector<std::string> lines = veltemu::RecentLogLines(1);
    return lines.empty() ? std::string() : lines.back();
}

struct LogLine {
    char priority = 0;
    std::string tag;
    int pid = 0;
    int tid = 0;
    std::string message;
};

// Joins the logging threads, writes out every line, sends the log back to
// standard error and answers the lines of the file at path.
std::vector<std::string> FinishFileLog(std::vector<std::thread>& threads, const std::string& path)
{
    for (std::thread& thread : threads) {
        thread.join();
    }
    veltemu::FlushLog();
    std::string error;
    EXPECT_TRUE(veltemu::SetLogFile("", &error)) << error;
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Parses "MM-DD HH:MM:SS.mmm P/TAG(PID:TID): message".
bool ParseLine(const std::string& line, LogLine* out)
{
    const char stamp[] = "dd-dd dd:dd:dd.ddd P/";
    if (line.size() < sizeof(stamp) - 1) {
        return false;
    }
    for (size_t i = 0; i + 1 < sizeof(stamp); ++i) {
        bool ok = stamp[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                  : stamp[i] == 'P' || line[i] == stamp[i];
        if (!ok) {
            return false;
        }
    }
    out->priority = line[19];
    size_t open = line.find('(', 21);
    size_t close = line.find("): ", open);
    if (open == std::string::npos || close == std::string::npos ||
        std::sscanf(line.c_str() + open, "(%d:%d)", &out->pid, &out->tid) != 2) {
        return false;
    }
    out->tag = line.substr(21, open - 21);
    out->message = line.substr(close + 3);
    return true;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int VPrint(int prio, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = __dlog_vprint(LOG_ID_MAIN, prio, "VTAG", fmt, ap);
    va_end(ap);
    return n;
}

TEST_F(LogTest, LinesHaveTheDeviceLogForm)
{
    int n = __dlog_print(LOG_ID_MAIN, DLOG_INFO, "rerivudo", "%s: %s(%d) > hello %d\n", "a.cpp", "f", 3, 5);
    std::string line = LastLine();
    LogLine parsed;
    ASSERT_TRUE(ParseLine(line, &parsed)) << line;
    EXPECT_EQ(parsed.priority, 'I');
    EXPECT_EQ(parsed.tag, "rerivudo");
    EXPECT_EQ(parsed.pid, static_cast<int>(getpid()));
    EXPECT_GT(parsed.tid, 0);
    EXPECT_EQ(parsed.message, "a.cpp: f(3) > hello 5");
    EXPECT_EQ(n, static_cast<int>(line.size()) + 1);  // with its newline

    const char letters[] = "VDIWEF";
    for (int prio = DLOG_VERBOSE; prio <= DLOG_FATAL; ++prio) {
        __dlog_print(LOG_ID_MAIN, prio, "T", "no newline");  // one is added
        EXPECT_NE(LastLine().find(std::string(" ") + letters[prio - DLOG_VERBOSE] + "/T("), std::string::npos);
        EXPECT_TRUE(EndsWith(LastLine(), "): no newline")) << LastLine();
    }
    VPrint(DLOG_ERROR, "via %s\n", "vprint");
    EXPECT_NE(LastLine().find(" E/VTAG("), std::string::npos);
    EXPECT_TRUE(EndsWith(LastLine(), "): via vprint")) << LastLine();
}

// The message of a line is what snprintf makes of the format and arguments,
// whether the log writes the conversions by hand or hands them on.
template <typename... Args>
void ExpectPrintfText(const char* fmt, Args... args)
{
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string expected(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&expected[0], expected.size(), fmt, args...);
    expected.resize(static_cast<size_t>(n));
    __dlog_print(LOG_ID_MAIN, DLOG_INFO, "rerivudo", fmt, args...);
    std::string line = LastLine();
    LogLine parsed;
    ASSERT_TRUE(ParseLine(line, &parsed)) << line;
    EXPECT_EQ(parsed.message + "\n", expected.back() == '\n' ? expected : expected + "\n") << fmt;
}

TEST_F(LogTest, MessagesReadAsPrintfWouldWriteThem)
{
    const char* volatile none = nullptr;  // volatile: the compiler would warn of a null %s
    const std::string wide(5000, 'w');
    ExpectPrintfText("%s: %s(%d) > plain\n", "a.cpp", "f", 1);
    ExpectPrintfText("%s: %s(%d) > %d %d %d %d %d\n", "a.cpp", "f", -3, 0, -1, 42, INT_MIN, INT_MAX);
    ExpectPrintfText("%s: %s(%d) > <%s> <%s> 100%% <%s>\n", "a.cpp", "f", 2, "x", none, "");
    ExpectPrintfText("%s: %s(%d) > %s\n", "a.cpp", "f", 3, wide.c_str());
    ExpectPrintfText("no prefix %d%%%s", 7, "z");
    ExpectPrintfText("%s: %s(%d) > %5d|%-3s|%x|%zu|%.2f|%ld\n", "a.cpp", "f", 4, 12, "ab", 255u, size_t{9}, 1.5,
                     -8L);
    ExpectPrintfText("%s: %s(%d) > %9000s|%d\n", "a.cpp", "f", 5, "right", 6);
}

TEST_F(LogTest, LongLinesAreWhole)
{
    const std::string text(10000, 'x');
    __dlog_print(LOG_ID_MAIN, DLOG_INFO, "T", "<%s>\n", text.c_str());
    EXPECT_TRUE(EndsWith(LastLine(), "): <" + text + ">"));
}

// The capture reuses its slots; one that once held a long line must not keep
// that much memory for good, or a long run fills every slot to the longest
// line ever logged.
TEST_F(LogTest, CaptureGivesBackTheMemoryOfLongLines)
{
    const int kLines = 50;
    Merge(velttest::ParseJson(R"({"log": {"recent_lines": 50}})"));
    const std::string text(20000, 'x');
    for (int i = 0; i < kLines; ++i) {
        __dlog_print(LOG_ID_MAIN, DLOG_INFO, "T", "%s\n", text.c_str());
    }
    EXPECT_GE(veltemu::RecentLogBytes(), kLines * text.size());
    for (int i = 0; i < kLines; ++i) {
        __dlog_print(LOG_ID_MAIN, DLOG_INFO, "T", "short %d\n", i);
    }
    EXPECT_LT(veltemu::RecentLogBytes(), kLines * 1024u);
}

TEST_F(LogTest, CaptureIsBounded)
{
    Merge(velttest::ParseJson(R"({"log": {"recent_lines": 5}})"));
    for (int i = 0; i < 12; ++i) {
        __dlog_print(LOG_ID_MAIN, DLOG_INFO, "T", "line %d\n", i);
    }
    std::vector<std::string> lines = veltemu::RecentLogLines(SIZE_MAX);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines.front().find("line 7"), std::string::npos);
    EXPECT_NE(lines.back().find("line 11"), std::string::npos);
    EXPECT_EQ(Observe("log").size(), 5u);
    EXPECT_EQ(veltemu::RecentLogLines(2).size(), 2u);
    veltemu::ClearRecentLog();
    EXPECT_TRUE(veltemu::RecentLogLines(SIZE_MAX).empty());
}

TEST_F(LogTest, FileSinkGetsEveryLineWhole)
{
    const std::string path = Root() + "/tv.log";
    std::string error;
    ASSERT_TRUE(veltemu::SetLogFile(path, &error)) << error;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                __dlog_print(LOG_ID_MAIN, DLOG_INFO, "SINK", "thread %d line %d %s\n", t, i,
                             "padding padding padding padding padding");
            }
        });
    }
    int count = 0;
    for (const std::string& line : FinishFileLog(threads, path)) {
        if (line.find("/SINK(") != std::string::npos) {
            LogLine parsed;
            EXPECT_TRUE(ParseLine(line, &parsed) && EndsWith(parsed.message, " padding padding")) << line;
            ++count;
        }
    }
    EXPECT_EQ(count, 2000);
    EXPECT_FALSE(veltemu::SetLogFile(Root() + "/no/such/dir/tv.log", &error));
    EXPECT_NE(error.find("no/such/dir"), std::string::npos);
}

// A thread that logs megabytes at once has its buffer drained while it goes on
// (the writer is woken before its batch delay is over): nothing is lost or
// reordered across those drains.
TEST_F(LogTest, ThreadLoggingMegabytesLosesNoLine)
{
    const std::string path = Root() + "/burst.log";
    std::string error;
    ASSERT_TRUE(veltemu::SetLogFile(path, &error)) << error;
    const int kLines = 6000;
    const std::string padding(300, 'p');
    std::vector<std::thread> threads;
    threads.emplace_back([&padding] {
        for (int i = 0; i < kLines; ++i) {
            __dlog_print(LOG_ID_MAIN, DLOG_INFO, "BURST", "n%d %s\n", i, padding.c_str());
        }
    });
    int next = 0;
    for (const std::string& line : FinishFileLog(threads, path)) {
        LogLine parsed;
        int i = -1;
        if (ParseLine(line, &parsed) && parsed.tag == "BURST" && std::sscanf(parsed.message.c_str(), "n%d ", &i) == 1) {
            EXPECT_EQ(i, next);
            EXPECT_TRUE(EndsWith(parsed.message, padding)) << line.substr(0, 100);
            next = i + 1;
        }
    }
    EXPECT_EQ(next, kLines);
}

// The writer writes lines on its own, without a flush, also when a flush took
// the line that woke it: the next line must wake it again.
TEST_F(LogTest, WriterWritesOnItsOwnAfterAFlushTookItsLine)
{
    const std::string path = Root() + "/own.log";
    std::string error;
    ASSERT_TRUE(veltemu::SetLogFile(path, &error)) << error;
    auto fileHolds = [&path](const std::string& text) {
        std::ifstream file(path);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return content.find(text) != std::string::npos;
    };
    for (int round = 0; round < 20; ++round) {
        __dlog_print(LOG_ID_MAIN, DLOG_INFO, "OWN", "flushed %d\n", round);
        veltemu::FlushLog();
        // The writer, woken by the first line, finds nothing left and sleeps again.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string left = "left to the writer " + std::to_string(round);
        __dlog_print(LOG_ID_MAIN, DLOG_INFO, "OWN", "%s\n", left.c_str());
        ASSERT_TRUE(velttest::WaitFor([&] { return fileHolds(left); })) << "round " << round;
    }
    ASSERT_TRUE(veltemu::SetLogFile("", &error)) << error;
}

// Every thread logs into a buffer of its own: lines from many threads, some of
// them ended before the flush, all arrive whole, each thread's in its order,
// and a line logged after another thread's line (a hand-over between them)
// comes after it in the file.
TEST_F(LogTest, ManyThreadsLinesArriveWholeAndInOrder)
{
    const std::string path = Root() + "/many.log";
    std::string error;
    ASSERT_TRUE(veltemu::SetLogFile(path, &error)) << error;
    const int kThreads = 16;
    const int kLines = 1500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // every 97th line is longer than the formatter's stack buffer
                const std::string tail(i % 97 == 0 ? 3000 : 1 + (i * 7 + t) % 60, 'a' + t);
                __dlog_print(LOG_ID_MAIN, DLOG_INFO, "MANY", "t%d n%d <%s>\n", t, i, tail.c_str());
            }
        });
    }
    for (int relay = 0; relay < 50; ++relay) {  // each in a fresh thread, one after another
        std::thread([relay] { __dlog_print(LOG_ID_MAIN, DLOG_INFO, "RELAY", "relay %d\n", relay); }).join();
    }
    std::vector<int> next(kThreads, 0);
    int relays = 0;
    for (const std::string& line : FinishFileLog(threads, path)) {
        LogLine parsed;
        ASSERT_TRUE(ParseLine(line, &parsed)) << line.substr(0, 200);
        int t = -1;
        int i = -1;
        int relay = -1;
        if (parsed.tag == "MANY" && std::sscanf(parsed.message.c_str(), "t%d n%d <", &t, &i) == 2) {
            ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 200);
            EXPECT_EQ(i, next[t]) << "thread " << t;
            next[t] = i + 1;
            const std::string tail(i % 97 == 0 ? 3000 : 1 + (i * 7 + t) % 60, 'a' + t);
            EXPECT_TRUE(EndsWith(parsed.message, "<" + tail + ">")) << line.substr(0, 200);
        } else if (parsed.tag == "RELAY" && std::sscanf(parsed.message.c_str(), "relay %d", &relay) == 1) {
            EXPECT_EQ(relay, relays);
            relays = relay + 1;
        }
    }
    EXPECT_EQ(relays, 50);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(next[t], kLines) << "thread " << t;
    }
}

// A process that exits without Shutdown still writes every line and ends.
TEST_F(LogTest, ExitWithoutShutdownWritesEveryLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child is a fresh process
    if (std::getenv("VELT_EXIT_LOG") == nullptr) {
        setenv("VELT_EXIT_LOG", (Root() + "/exit.log").c_str(), 1);
    }
    const std::string path = std::getenv("VELT_EXIT_LOG");
    EXPECT_EXIT(
        {
            std::string error;
            veltemu::SetLogFile(path, &error);
            for (int i = 0; i < 2000; ++i) {
                __dlog_print(LOG_ID_MAIN, DLOG_INFO, "EXIT", "exit line %d\n", i);
            }
            std::filesystem::remove_all(Root());  // the child's own folder
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("VELT_EXIT_LOG");
    std::ifstream file(path);
    std::string line;
    std::string last;
    int count = 0;
    while (std::getline(file, line)) {
        count += line.find(" I/EXIT(") != std::string::npos ? 1 : 0;
        last = line;
    }
    EXPECT_EQ(count, 2000);
    EXPECT_TRUE(EndsWith(last, "): exit line 1999")) << last;
}

}  // namespace

namespace {

// The lines of the file whose tag is tag.
std::vector<std::string> TaggedLines(const std::string& path, const std::string& tag)
{
    veltemu::FlushLog();
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (line.find("/" + tag + "(") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// One line at each priority, tagged tag.
void LogEachPriority(const char* tag)
{
    for (int prio : {DLOG_DEBUG, DLOG_INFO, DLOG_WARN, DLOG_ERROR}) {
        __dlog_print(LOG_ID_MAIN, prio, tag, "priority %d", prio);
    }
}

}  // namespace

// The level picks what the sink writes: SetLogLevel first, then the profile's
// "log.level"; "auto" writes every line to a file. The recent lines keep all.
TEST_F(LogTest, LevelFiltersTheSinkNotTheRecentLines)
{
    const std::string path = Root() + "/levels.log";
    std::string error;
    ASSERT_TRUE(veltemu::SetLogFile(path, &error)) << error;
    struct Case {
        const char* option;   // SetLogLevel
        const char* profile;  // log.level
        size_t written;       // of the four lines: debug, info, warning, error
    };
    const Case cases[] = {
        {"auto", "auto", 4}, {"auto", "warning", 2}, {"error", "auto", 1}, {"info", "error", 3},
        {"none", "verbose", 0}, {"verbose", "none", 4},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " over " + c.profile);
        Json::Value profile;
        profile["log"]["level"] = c.profile;
        LoadProfile(profile);
        ASSERT_TRUE(veltemu::SetLogLevel(c.option, &error)) << error;
        const std::string tag = "LEVEL" + std::to_string(round++);
        LogEachPriority(tag.c_str());
        const std::vector<std::string> written = TaggedLines(path, tag);
        EXPECT_EQ(written.size(), c.written);
        if (!written.empty()) {
            EXPECT_NE(written.back().find(" E/"), std::string::npos) << written.back();
        }
        EXPECT_EQ(LogCount("/" + tag + "("), 4);
    }
    ASSERT_TRUE(veltemu::SetLogLevel("auto", &error)) << error;
    EXPECT_TRUE(veltemu::SetLogFile("", &error)) << error;

    EXPECT_FALSE(veltemu::SetLogLevel("loud", &error));
    EXPECT_NE(error.find("loud"), std::string::npos);
    Json::Value bad;
    bad["log"]["level"] = "loud";
    EXPECT_FALSE(veltemu::LoadProfile(bad, &error));
    EXPECT_NE(error.find("log.level"), std::string::npos) << error;
}
