// velt-host's console (--console): a web page on the loopback interface that
// shows the virtual TV's screen (the application in front, source and channel,
// the pop-ups the bridge was asked to show, answered by a click), the
// library's events, the settings (edited as the TV itself edits them), the
// HTTP requests of the TV's servers, the log, and a request composer. Pages
// get live updates as server-sent events. Every request needs the token of
// Url(); see ConsoleGuard.h for the rest of who may use it.
// Threads: its own loop thread (HTTP, looks at the TV every 250 ms) and one
// worker for what pages ask of the library (ConsoleActions.h). Start and Stop:
// the main thread; OnLibraryEvent: any thread, never blocks.
#ifndef VELT_HOST_CONSOLE_CONSOLE_H
#define VELT_HOST_CONSOLE_CONSOLE_H

#include <json/json.h>

#include <memory>
#include <string>

#include "ConsoleAddress.h"

struct HostRuntime;

class CConsole {
public:
    CConsole(HostRuntime& host, const ConsoleAddress& address);
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Listens and starts the threads; false with *error when it cannot.
    bool Start(std::string* error);
    // "http://127.0.0.1:PORT/?token=TOKEN", once started.
    std::string Url() const;
    // An event the library composed; kept and pushed to the pages.
    void OnLibraryEvent(const Json::Value& event);
    // Finishes the page request in hand, closes every connection, ends the threads.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

#endif
