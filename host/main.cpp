// velt-host: brings up the virtual TV, then answers JSON-line requests on
// standard input. The main thread runs the GLib main loop, where the library's
// timers fire; the request thread reads and handles the lines in order.
#include <EmuLocalServers.h>
#include <VirtualTV.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <thread>

#include <VELTThreadPool.h>

#include <memory>

#include "EventRelay.h"
#include "HostOperations.h"
#include "HostOptions.h"
#include "HostRuntime.h"
#include "LineReader.h"
#include "RequestDispatcher.h"

namespace {

bool StartVirtualTv(const HostOptions& options, std::string* error)
{
    std::string reason;
    if (!options.strLogFile.empty() && !veltemu::SetLogFile(options.strLogFile, &reason)) {
        *error = "cannot log to " + options.strLogFile + ": " + reason;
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

void ServeRequests(HostRuntime& host, const HostOptions& options)
{
    std::unique_ptr<CVELTThreadPool> pool;
    if (options.nPoolWorkers > 0) {
        pool.reset(new CVELTThreadPool);
        pool->StartThreadPool(options.nPoolWorkers, options.nPoolMax);
        host.pool = pool.get();
    }
    CLineReader reader(STDIN_FILENO, kMaxLineBytes);
    CRequestDispatcher dispatcher(host);
    InputLine line;
    while (reader.Next(&line)) {
        dispatcher.Handle(line);
    }
    // Calls still queued are answered before the end: the pool finishes its
    // queue and its destructor waits for the last worker, while the
    // dispatcher its tasks use is still alive.
    host.pool = nullptr;
    pool.reset();
}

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
        std::fprintf(stderr, "velt-host: %s\n%s", error.c_str(), HostUsage());
        return 2;
    }
    if (options.bHelp) {
        std::fputs(HostUsage(), stdout);
        return 0;
    }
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

    // Never deleted: library threads may still hand over events while the process ends.
    HostRuntime* host = new HostRuntime(stdout, options.bPretty);
    StartRelayingEvents(host);
    std::thread requests([host, inputEnded, &options] {
        ServeRequests(*host, options);
        eventfd_write(inputEnded, 1);
    });
    g_main_loop_run(loop);
    requests.join();

    veltemu::Shutdown();
    StopRelayingEvents();
    host->writer.Close();
    g_main_loop_unref(loop);
    close(inputEnded);
    return 0;
}
