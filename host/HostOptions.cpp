/*
 * Turns velt-host's argv into a HostOptions, builds the one JSON line that --call sends, and
 * composes the --help and --version texts. ParseHostOptions walks argv once. Each dash argument
 * goes to ParseOption, which matches its name against the flag and value tables and stores through
 * their member pointers, and the one plain argument becomes the --call request. CheckOptions then
 * checks the options against each other and parses --workers and --console into their numeric and
 * address fields. OneShotLine reads only fields that a successful ParseHostOptions has filled.
 */
#include "HostOptions.h"

#include <VirtualTV.h>
#include <json/json.h>

#include <cstdio>
#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "EntryPoints.h"
#include "NamedTable.h"
#include "RequestDispatcher.h"

#ifndef VELT_HOST_VERSION
// The build may define both macros; these fallbacks are what --version and --help show otherwise.
#define VELT_HOST_VERSION "unknown"
#endif
#ifndef VELT_HOST_DOCDIR
#define VELT_HOST_DOCDIR "share/doc/velt-app-fwk"
#endif

namespace {

// Pairs an option name with the HostOptions string it fills, so ParseOption handles every value
// option with one loop.
struct ValueOption {
    const char* name;
    std::string HostOptions::*member;
};

// The same for options without a value: a match sets the bool to true.
struct FlagOption {
    const char* name;
    bool HostOptions::*member;
};

const ValueOption kValueOptions[] = {
    {"--profile", &HostOptions::strProfileFile},
    {"--log", &HostOptions::strLogFile},
    {"--log-level", &HostOptions::strLogLevel},
    {"--workers", &HostOptions::strWorkers},
    {"--call", &HostOptions::strCall},
    {"--caller", &HostOptions::strCaller},
    {"--console", &HostOptions::strConsole},
};

// "-h" and "--help" point at the same member, so either sets bHelp.
const FlagOption kFlagOptions[] = {
    {"--pretty", &HostOptions::bPretty},
    {"--strict", &HostOptions::bStrict},
    {"--help", &HostOptions::bHelp},
    {"-h", &HostOptions::bHelp},
    {"--version", &HostOptions::bVersion},
};

// "N" or "N:MAX" with 1 <= N <= MAX <= 64.
bool ParseWorkers(const std::string& text, HostOptions* options)
{
    int nMain = 0;
    int nMax = 0;
    char extra = 0;
    // The trailing %c converts only when something follows MAX, which makes nRead 3 and is
    // refused; "4" gives 1 and "2:8" gives 2.
    const int nRead = std::sscanf(text.c_str(), "%d:%d%c", &nMain, &nMax, &extra);
    if (nRead == 1) {
        nMax = nMain;
    } else if (nRead != 2) {
        return false;
    }
    // "8:4" fails because MAX is below N, and "0" or "2:65" fail the bounds; "4" alone means 4
    // workers with a maximum of 4.
    if (nMain < 1 || nMax < nMain || nMax > 64) {
        return false;
    }
    options->nPoolWorkers = nMain;
    options->nPoolMax = nMax;
    return true;
}

// One argument (with the next one, for "--name VALUE"); answers how many it took, 0 on error.
int ParseOption(int argc, char** argv, int i, HostOptions* options, std::string* error)
{
    const std::string arg = argv[i];
    // The name is the text before the first '=', so "--log=a=b" has the name "--log" and the value
    // "a=b".
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    for (const FlagOption& flag : kFlagOptions) {
        if (name == flag.name) {
            // A flag written as "--pretty=1" is refused, not read with its value ignored.
            if (equals != std::string::npos) {
                *error = "option " + name + " takes no value";
                return 0;
            }
            options->*flag.member = true;
            return 1;
        }
    }
    for (const ValueOption& option : kValueOptions) {
        if (name != option.name) {
            continue;
        }
        const bool inline_ = equals != std::string::npos;
        // Without '=', the next argument is the value whatever it looks like, so "--log --pretty"
        // logs to a file named "--pretty". At the end of argv the value is empty and is refused
        // below, as "--profile=" is.
        const std::string value = inline_ ? arg.substr(equals + 1) : (i + 1 < argc ? argv[i + 1] : "");
        if (value.empty()) {
            *error = "option " + name + " needs a value";
            return 0;
        }
        options->*option.member = value;
        // A separate value argument is counted too, so the caller steps past it.
        return inline_ ? 1 : 2;
    }
    *error = "unknown option " + arg;
    return 0;
}

// text in lines of at most 80 columns, each after the first indented; the
// first begins at column start.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t start)
{
    // Reading word by word collapses runs of spaces and drops the text's own line breaks.
    std::istringstream words(text);
    std::string wrapped;
    std::size_t column = start;
    for (std::string word; words >> word;) {
        // A word moves to a new line only when the column is past the indent, so a word too long
        // even for a fresh line is still written whole. With indent 7, a 6-letter word at column
        // 75 needs 75 + 1 + 6 = 82 columns and starts a new line at column 7.
        if (column > indent && column + 1 + word.size() > 80) {
            wrapped += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > start || !wrapped.empty()) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
    }
    return wrapped + "\n";
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool CheckOptions(HostOptions* options, std::string* error)
{
    // Runs after every argument has been read, so these checks do not depend on option order.
    // --workers is parsed only when given, which leaves nPoolWorkers at 0: no pool.
    if (!options->strWorkers.empty() && !ParseWorkers(options->strWorkers, options)) {
        *error = "option --workers takes N or N:MAX with 1 <= N <= MAX <= 64";
        return false;
    }
    if (!options->strLogLevel.empty()) {
        // The error text lists the same names that the check uses.
        if (!Contains(veltemu::LogLevelNames(), options->strLogLevel)) {
            *error = "option --log-level takes one of " + QuotedNames(veltemu::LogLevelNames());
            return false;
        }
    }
    if (!options->strCaller.empty() && options->strCall.empty()) {
        *error = "option --caller goes with --call";
        return false;
    }
    if (!options->strConsole.empty()) {
        if (!options->strCall.empty()) {
            *error = "option --console goes without --call";
            return false;
        }
        // The console check comes last and its result is returned directly.
        return ParseConsoleAddress(options->strConsole, &options->console, error);
    }
    return true;
}

}  // namespace

bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error)
{
    bool requestTaken = false;
    for (int i = 1; i < argc;) {
        const std::string arg = argv[i];
        // A lone "-" is not taken as an option and falls through to the plain-argument case.
        if (arg.size() > 1 && arg[0] == '-') {
            const int taken = ParseOption(argc, argv, i, options, error);
            if (taken == 0) {
                return false;
            }
            i += taken;
            continue;
        }
        // The one plain argument: the request of --call.
        if (options->strCall.empty() || requestTaken) {
            *error = "unexpected argument " + arg + " (a request goes after --call NAME)";
            // strCall is tested as it stands at this point, so the request must follow --call NAME
            // in argv: "velt-host req --call x" is refused.
            return false;
        }
        options->strRequest = arg;
        requestTaken = true;
        ++i;
    }
    return CheckOptions(options, error);
}

bool OneShotLine(const HostOptions& options, std::string* line, std::string* error)
{
    Json::Value request;
    const std::string& text = options.strRequest;
    // Leading whitespace is skipped when deciding between JSON and a bare name.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '{') {
        Json::CharReaderBuilder builder;
        // Strict mode refuses comments, duplicate keys and any text after the closing brace, as in
        // "{} x".
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &request, &errors)) {
            *error = "the request of --call is not JSON: " + errors;
            return false;
        }
    } else if (first != std::string::npos) {
        // A bare name may hold no whitespace or JSON punctuation: "getModelInfo" becomes {"func":
        // "getModelInfo"}, while "get model" is refused.
        if (text.find_first_of(" \t\r\n\"{}[]:,") != std::string::npos) {
            *error = "the request of --call is a JSON object or a func name, not " + text;
            return false;
        }
        request["func"] = text;  // a func name alone
    }
    Json::Value value(Json::objectValue);
    value["call"] = options.strCall;
    // An empty or all-whitespace REQUEST leaves request null, so the line carries no "request"
    // member.
    if (!request.isNull()) {
        value["request"] = request;
    }
    if (!options.strCaller.empty()) {
        value["caller"] = options.strCaller;
    }
    Json::StreamWriterBuilder writer;
    // With no indentation, the whole request forms a single input line.
    writer["indentation"] = "";
    *line = Json::writeString(writer, value);
    return true;
}

std::string HostUsage()
{
    // The --log-level text wraps at 23, the width of "  --log-level LEVEL    ", so its
    // continuation lines line up with the other descriptions. The Calls list wraps at 7, the width
    // of "Calls: ".
    std::string text =
        "usage: velt-host [OPTIONS]                       answer JSON lines from standard input\n"
        "       velt-host [OPTIONS] --call NAME [REQUEST]  send one request, print its answer, exit\n"
        "\n"
        "Brings up the virtual TV and hands each request to the library; answers and\n"
        "events come out as JSON lines on standard output. At a terminal: a prompt with\n"
        "line editing, history and Tab completion of call, func and verb names; answers\n"
        "are indented.\n"
        "\n"
        "Options (--name VALUE or --name=VALUE):\n"
        "  --profile FILE       virtual TV profile laid over the built-in default\n"
        "  --log FILE           append the virtual TV's log to FILE (default: standard error)\n"
        "  --log-level LEVEL    " +
        Wrap("the log lines written, LEVEL and above: " + QuotedNames(veltemu::LogLevelNames()) +
                 ". Default: the profile's log.level, whose \"auto\" writes warnings and errors to a "
                 "terminal and every line to a file",
             23, 23) +
        "  --workers N[:MAX]    run calls on a pool of N workers growing to MAX; answers\n"
        "                       then come in any order, each with its \"tag\"\n"
        "  --pretty             indented output\n"
        "  --strict             exit 1 when any line was answered with an error\n"
        "  --call NAME [REQUEST]  send one request to the entry point NAME and exit (1 when\n"
        "                       it was answered with an error); REQUEST is a JSON object\n"
        "                       or a func name alone\n"
        "  --caller ID          the calling application of --call\n"
        "  --console [ADDRESS:]PORT  also serve the console, a web page that shows the TV\n"
        "                       and acts on it, on 127.0.0.1 (or [::1]); the address to\n"
        "                       open, with its token, goes to standard error\n"
        "  --version            the version\n"
        "  -h, --help           this text\n"
        "\n" +
        Wrap("Calls: " + QuotedNames(EntryPointNames()), 7, 0) + "A line is one of " + QuotedNames(LineKindNames()) +
        ":\n"
        "  {\"call\": NAME, \"request\": {\"func\": ..., \"params\": {...}}, \"caller\": ID, \"tag\": ANY}\n"
        "  {\"host\": OPERATION, ...}  {\"platform\": VERB, ...}  {\"wait\": \"event\", \"id\": ID}  {\"say\": TEXT}\n"
        "\n"
        "Examples:\n"
        "  echo '{\"call\": \"device\", \"request\": {\"func\": \"getModelInfo\"}}' | velt-host\n"
        "  velt-host --call device getModelInfo\n"
        "  velt-host --call vconf '{\"func\": \"vconf_get_int\", \"params\": {\"key\": "
        "\"db/menu/picture/backlight\"}}'\n"
        "\n"
        "More: docs/host.md in the source tree, " VELT_HOST_DOCDIR "/host.md where installed.\n";
    return text;
}

std::string HostVersion()
{
    return std::string("velt-host ") + VELT_HOST_VERSION + " (velt-app-fwk, licence Apache-2.0)\n";
}
