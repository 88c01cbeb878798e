#include "HostOptions.h"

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
};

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
                *error = "option " + arg + " needs a file name";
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
    return true;
}

const char* HostUsage()
{
    return "usage: velt-host [--profile FILE] [--log FILE] [--pretty] [--help]\n"
           "Reads requests as JSON lines on standard input and writes answers and\n"
           "events as JSON on standard output (see docs/host.md).\n"
           "  --profile FILE  virtual TV profile laid over the built-in default\n"
           "  --log FILE      append the platform log to FILE (default: standard error)\n"
           "  --pretty        indented output for people\n"
           "  --help          this text\n";
}
