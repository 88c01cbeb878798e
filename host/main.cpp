// velt-host: brings up the virtual TV, then answers JSON-line requests: from
// standard input (at a terminal through a prompt), or the one request of
// --call. The main thread runs the GLib main loop, where the library's timers
// fire; the request thread reads and handles the lines in order.
#include <EmuLocalServers.h>
#include <VirtualTV.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <VELTThreadPool.h>

#include <memory>

#include "Console.h"
#include "EventRelay.h"
#include "HostOperations.h"
#include "HostOptions.h"
#include "HostRuntime.h"
#include "LineReader.h"
#include "RequestDispatcher.h"
#include "Terminal.h"

namespace {

// Hands over the next line to handle; false at the end of the input.
using LineSource = std::function<bool(InputLine* line)>;

bool StartVirtualTv(const HostOptions& options, std::string* error)
{
    std::string reason;
    if (!options.strLogFile.empty() && !veltemu::SetLogFile(options.strLogFile, &reason)) {
        *error = "cannot log to " + options.strLogFile + ": " + reason;
        return false;
    }
    if (!options.strLogLevel.empty() && !veltemu::SetLogLevel(options.strLogLevel, &reason)) {
        *error = reason;
        return false;
    }
    const bool loaded = options.strProfileFile.empty()
                            ? veltemu::LoadProfile(Json::Value(Json::objectValue), &reason)
                            : veltemu::LoadProfileFile(options.strProfileFile, &reason);
    if (!loaded) {
        *error = "invalid profile " + (options.strProfileFile.empty() ? "(built-in)" : options.strProfileFile) +
                 ": " + reason;
        return false;
    }
    // Stopped by veltemu::Shutdown at exit.
    if (!veltemu::StartLocalServers(&reason)) {
        *error = "cannot start the local servers: " + reason;
        return false;
    }
    return true;
}

// awaitAnswers: each line's answer is written before the next line is read,
// so that a prompt comes after the answer.
void ServeRequests(HostRuntime& host, const HostOptions& options, const LineSource& next, bool awaitAnswers)
{
    std::unique_ptr<CVELTThreadPool> pool;
    if (options.nPoolWorkers > 0) {
        pool.reset(new CVELTThreadPool);
        pool->StartThreadPool(options.nPoolWorkers, options.nPoolMax);
        host.pool = pool.get();
    }
    CRequestDispatcher dispatcher(host);
    InputLine line;
    while (next(&line)) {
        dispatcher.Handle(line);
        if (awaitAnswers) {
            host.writer.WaitWritten();
        }
    }
    // Calls still queued are answered before the end: the pool finishes its
    // queue and its destructor waits for the last worker, while the
    // dispatcher its tasks use is still alive.
    host.pool = nullptr;
    pool.reset();
}

// Lines from the prompt, numbered as lines from a pipe would be.
LineSource TerminalLines(CTerminal& terminal)
{
    auto number = std::make_shared<long>(0);
    return [&terminal, number](InputLine* line) {
        std::string text;
        if (!terminal.ReadLine(&text)) {
            return false;
        }
        line->nNumber = ++*number;
        line->bTooLong = text.size() > kMaxLineBytes;
        line->strText = line->bTooLong ? std::string() : text;
        return true;
    };
}

// The one line of --call.
LineSource OneLine(const std::string& text)
{
    auto given = std::make_shared<bool>(false);
    return [text, given](InputLine* line) {
        if (*given) {
            return false;
        }
        *given = true;
        line->nNumber = 1;
        line->bTooLong = false;
        line->strText = text;
        return true;
    };
}

const char kWelcome[] =
    "Type a request as one JSON line; Tab completes call, func and verb names, the arrow keys\n"
    "walk the history, Ctrl-D ends. For example:\n"
    "  {\"call\": \"device\", \"request\": {\"func\": \"getModelInfo\"}}\n";

gboolean QuitLoop(gint, GIOCondition, gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv)
{
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "velt-host: %s\n%s", error.c_str(), HostUsage().c_str());
        return 2;
    }
    if (options.bHelp) {
        std::fputs(HostUsage().c_str(), stdout);
        return 0;
    }
    if (options.bVersion) {
        std::fputs(HostVersion().c_str(), stdout);
        return 0;
    }
    const bool oneShot = !options.strCall.empty();
    std::string oneShotLine;
    if (oneShot && !OneShotLine(options, &oneShotLine, &error)) {
        std::fprintf(stderr, "velt-host: %s\n%s", error.c_str(), HostUsage().c_str());
        return 2;
    }
    // A person at a terminal gets a prompt and indented answers; a pipe gets
    // exactly what it always got.
    const bool atTerminal = !oneShot && isatty(STDIN_FILENO) == 1;
    const bool pretty = options.bPretty || atTerminal || (oneShot && isatty(STDOUT_FILENO) == 1);
    // Pop-up texts come from message catalogues, which gettext consults only
    // under the locale the environment names (LC_ALL=C.UTF-8 LANGUAGE=en, say).
    std::setlocale(LC_ALL, "");
    if (!StartVirtualTv(options, &error)) {
        std::fprintf(stderr, "velt-host: %s\n", error.c_str());
        veltemu::Shutdown();
        return 1;
    }
    // What the application service does once the platform is up.
    InitializeChannelListHelpers();

    // Only the main thread touches the loop: the request thread reports the end
    // of input through an eventfd the loop watches, so no quit is lost even if
    // it comes before the loop runs.
    const int inputEnded = eventfd(0, EFD_CLOEXEC);
    if (inputEnded < 0) {
        std::perror("velt-host: eventfd");
        veltemu::Shutdown();
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_fd_add(inputEnded, G_IO_IN, QuitLoop, loop);

    std::unique_ptr<CTerminal> terminal;
    std::unique_ptr<CLineReader> reader;
    LineSource lines;
    if (oneShot) {
        lines = OneLine(oneShotLine);
    } else if (atTerminal) {
        std::FILE* screen = isatty(STDOUT_FILENO) == 1 ? stdout : stderr;
        terminal.reset(new CTerminal(stdin, screen));
        if (options.strLogFile.empty()) {
            // Log lines on the terminal go above the prompt, like answers.
            CTerminal* gate = terminal.get();
            veltemu::SetLogWriteHooks([gate] { gate->Enter(); }, [gate] { gate->Leave(); });
        }
        std::fputs(HostVersion().c_str(), screen);
        std::fputs(kWelcome, screen);
        lines = TerminalLines(*terminal);
    } else {
        reader.reset(new CLineReader(STDIN_FILENO, kMaxLineBytes));
        lines = [&reader](InputLine* line) { return reader->Next(line); };
    }

    // Never deleted: library threads may still hand over events while the process ends.
    HostRuntime* host = new HostRuntime(stdout, pretty, terminal.get());
    if (!options.strConsole.empty()) {
        // Never deleted either, for the same reason; stopped before the TV.
        host->console = new CConsole(*host, options.console);
        if (!host->console->Start(&error)) {
            std::fprintf(stderr, "velt-host: console: %s\n", error.c_str());
            delete host->console;  // no event reached them: relaying has not started
            delete host;
            veltemu::Shutdown();
            return 1;
        }
        std::fprintf(stderr, "velt-host: console at %s\n", host->console->Url().c_str());
    }
    StartRelayingEvents(host);
    std::thread requests([host, inputEnded, &options, &lines, atTerminal] {
        ServeRequests(*host, options, lines, atTerminal);
        eventfd_write(inputEnded, 1);
    });
    g_main_loop_run(loop);
    requests.join();

    if (host->console != nullptr) {
        host->console->Stop();
    }
    veltemu::Shutdown();
    StopRelayingEvents();
    host->writer.Close();
    veltemu::SetLogWriteHooks(nullptr, nullptr);
    terminal.reset();  // after the writer and the log, which enter it, have stopped
    g_main_loop_unref(loop);
    close(inputEnded);
    const bool failedLines = host->nErrorLines.load() > 0;
    return (options.bStrict || oneShot) && failedLines ? 1 : 0;
}
