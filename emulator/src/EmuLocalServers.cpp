// Starting the local servers the profile enables. Any thread.
#include "EmuLocalServers.h"

namespace veltemu {
namespace {

// True when the server is disabled or starts; a failed start writes "what: reason" to error, when
// given, and answers false.
bool StartIfEnabled(bool enabled, bool (*start)(std::string*), const char* what, std::string* error)
{
    std::string reason;
    if (enabled && !start(&reason)) {
        if (error != nullptr) {
            *error = std::string(what) + ": " + reason;
        }
        return false;
    }
    return true;
}

}  // namespace

bool StartLocalServers(std::string* error)
{
    // The && leaves the operator box unstarted if the content server fails, so error names only
    // the first failure.
    return StartIfEnabled(ContentServerEnabled(), StartContentServer, "content server", error) &&
           StartIfEnabled(OperatorBoxEnabled(), StartOperatorBox, "operator box", error);
}

}  // namespace veltemu
