// The operator box and its "operator_box" section: a local server on the
// loopback port the library's operator-box requests go to. Any thread.
#include "EmuLocalServerSection.h"
#include "EmuLocalServers.h"

namespace veltemu {
namespace {

EmuLocalServerSection& Section()
{
    static auto* section =  // never destroyed
        new EmuLocalServerSection({"operator_box", kEmuOperatorBoxPort, nullptr, StopOperatorBox});
    return *section;
}

}  // namespace

EmuSection& EmuOperatorBoxSection() { return Section(); }

bool OperatorBoxEnabled() { return Section().Enabled(); }
bool StartOperatorBox(std::string* error) { return Section().Start(error); }
void StopOperatorBox() { Section().Stop(); }
const EmuHttpServer& OperatorBox() { return Section().Server(); }

}  // namespace veltemu
