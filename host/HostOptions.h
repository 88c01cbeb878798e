// Command-line options of velt-host. Main thread only.
#ifndef VELT_HOST_HOST_OPTIONS_H
#define VELT_HOST_HOST_OPTIONS_H

#include <string>

struct HostOptions {
    std::string strProfileFile;  // empty: the built-in default profile
    std::string strLogFile;      // empty: the virtual TV logs to standard error
    std::string strWorkers;      // "N" or "N:MAX": run calls on a worker pool; empty: in order
    int nPoolWorkers = 0;        // parsed from strWorkers; 0: no pool
    int nPoolMax = 0;
    bool bPretty = false;
    bool bHelp = false;
};

// Fills *options from argv; on a bad command line answers false with *error set.
bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);

const char* HostUsage();

#endif
