#include "HostOptions.h"

#include <cstdio>

namespace {

struct ValueOption {
    const char* name;
    std::string HostOptions::*member;
};

struct FlagOption {
    const char* name;
    bool HostOptions::*member;
};

const ValueOption kValueOptions[] = {
    {"--profile", &HostOptions::strProfileFile},
    {"--log", &HostOptions::strLogFile},
    {"--workers", &HostOptions::strWorkers},
};

// "N" or "N:MAX" with 1 <= N <= MAX <= 64.
bool ParseWorkers(const std::string& text, HostOptions* options)
{
    int nMain = 0;
    int nMax = 0;
    char extra = 0;
    const int nRead = std::sscanf(text.c_str(), "%d:%d%c", &nMain, &nMax, &extra);
    if (nRead == 1) {
        nMax = nMain;
    } else if (nRead != 2) {
        return false;
    }
    if (nMain < 1 || nMax < nMain || nMax > 64) {
        return false;
    }
    options->nPoolWorkers = nMain;
    options->nPoolMax = nMax;
    return true;
}

const FlagOption kFlagOptions[] = {
    {"--pretty", &HostOptions::bPretty},
    {"--help", &HostOptions::bHelp},
};

}  // namespace

bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool known = false;
        for (const FlagOption& flag : kFlagOptions) {
            if (arg == flag.name) {
                options->*flag.member = true;
                known = true;
            }
        }
        for (const ValueOption& option : kValueOptions) {
            if (arg != option.name) {
                continue;
            }
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                *error = "option " + arg + " needs a value";
                return false;
            }
            options->*option.member = argv[++i];
            known = true;
        }
        if (!known) {
            *error = "unknown option " + arg;
            return false;
        }
    }
    if (!options->strWorkers.empty() && !ParseWorkers(options->strWorkers, options)) {
        *error = "option --workers takes N or N:MAX with 1 <= N <= MAX <= 64";
        return false;
    }
    return true;
}

const char* HostUsage()
{
    return "usage: velt-host [--profile FILE] [--log FILE] [--workers N[:MAX]] [--pretty] [--help]\n"
           "Reads requests as JSON lines on standard input and writes answers and\n"
           "events as JSON on standard output (see docs/host.md).\n"
           "  --profile FILE  virtual TV profile laid over the built-in default\n"
           "  --log FILE      append the platform log to FILE (default: standard error)\n"
           "  --workers N[:MAX]  run calls on a pool of N workers growing to MAX; answers\n"
           "                  then come in any order, each with its \"tag\"\n"
           "  --pretty        indented output for people\n"
           "  --help          this text\n";
}
