// The content server and its "content_server" section: a local server on a
// free loopback port; while it runs "{content_server}" in profile settings
// reads its address. Any thread.
#include "EmuLocalServerSection.h"
#include "EmuLocalServers.h"
#include "EmuPlaceholders.h"

namespace veltemu {
namespace {

EmuLocalServerSection& Section()
{
    static auto* section =  // never destroyed
        new EmuLocalServerSection({"content_server", 0, kEmuContentServerPlaceholder, StopContentServer});
    return *section;
}

}  // namespace

EmuSection& EmuContentServerSection() { return Section(); }

bool ContentServerEnabled() { return Section().Enabled(); }
bool StartContentServer(std::string* error) { return Section().Start(error); }
void StopContentServer() { Section().Stop(); }
std::string ContentServerUrl() { return Section().Url(); }
const EmuHttpServer& ContentServer() { return Section().Server(); }

}  // namespace veltemu
