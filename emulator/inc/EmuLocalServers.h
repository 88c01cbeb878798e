// The virtual TV's servers on the loopback interface. The content server
// answers the routes of the profile's "content_server" section; while it runs,
// "{content_server}" in profile settings reads "http://127.0.0.1:PORT". The
// operator box answers the routes of "operator_box" on port 4000, where the
// library sends its operator-box requests.
// Any thread; Shutdown stops the servers too.
#ifndef VELT_EMULATOR_EMU_LOCAL_SERVERS_H
#define VELT_EMULATOR_EMU_LOCAL_SERVERS_H

#include "EmuHttpServer.h"

#include <string>

namespace veltemu {

// The operator box's fixed loopback port.
const int kEmuOperatorBoxPort = 4000;

// Starts every local server the profile enables ("content_server.enabled",
// "operator_box.enabled"). The host calls it once after loading the profile.
// False with *error when a server cannot start.
bool StartLocalServers(std::string* error);

// Whether the live profile enables each server.
bool ContentServerEnabled();
bool OperatorBoxEnabled();

// Starts the content server on a free loopback port whatever the profile
// says; true when it runs already.
bool StartContentServer(std::string* error);
// Stops it; the placeholder then reads as written again.
void StopContentServer();

// "http://127.0.0.1:PORT", or empty while the content server is stopped.
std::string ContentServerUrl();
// Its port, connection count and received requests (cleared by Reset and load).
const EmuHttpServer& ContentServer();

// Starts the operator box on 127.0.0.1:4000 whatever the profile says; true
// when it runs already, false with *error when the port is taken.
bool StartOperatorBox(std::string* error);
void StopOperatorBox();
// Its received requests (cleared by Reset and load).
const EmuHttpServer& OperatorBox();

}  // namespace veltemu

#endif
