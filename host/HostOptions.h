// Command-line options of velt-host. Main thread only.
#ifndef VELT_HOST_HOST_OPTIONS_H
#define VELT_HOST_HOST_OPTIONS_H

#include <string>

#include "ConsoleAddress.h"

struct HostOptions {
    std::string strProfileFile;  // empty: the built-in default profile
    std::string strLogFile;      // empty: the virtual TV logs to standard error
    std::string strLogLevel;     // empty: as the profile says
    std::string strWorkers;      // "N" or "N:MAX": run calls on a worker pool; empty: in order
    int nPoolWorkers = 0;        // parsed from strWorkers; 0: no pool
    int nPoolMax = 0;
    std::string strCall;         // --call NAME: one request from the command line, then exit
    std::string strRequest;      // its REQUEST argument: a JSON object or a func name; may be empty
    std::string strCaller;       // --caller ID, with --call
    std::string strConsole;      // --console [ADDRESS:]PORT; empty: no console
    ConsoleAddress console;      // parsed from strConsole
    bool bPretty = false;
    bool bStrict = false;
    bool bHelp = false;
    bool bVersion = false;
};

// Fills *options from argv; on a bad command line answers false with *error set.
// Options take "--name VALUE" and "--name=VALUE".
bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);

// The --call line: {"call": NAME, "request": ..., "caller": ...} as JSON text.
// False with *error when REQUEST is neither a JSON object nor a func name.
bool OneShotLine(const HostOptions& options, std::string* line, std::string* error);

// --help: the options, the call names, the kinds of line, examples.
std::string HostUsage();
std::string HostVersion();

#endif
