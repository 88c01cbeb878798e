// The virtual TV's servers on the loopback interface. The content server
// answers the routes of the profile's "content_server" section; while it runs,
// "{content_server}" in profile settings reads "http://127.0.0.1:PORT".
// Any thread; Shutdown stops the servers too.
#ifndef VELT_EMULATOR_EMU_LOCAL_SERVERS_H
#define VELT_EMULATOR_EMU_LOCAL_SERVERS_H

#include "EmuHttpServer.h"

#include <string>

namespace veltemu {

// Starts every local server the profile enables ("content_server.enabled").
// The host calls it once after loading the profile. False with *error when a
// server cannot start.
bool StartLocalServers(std::string* error);

// Starts the content server on a free loopback port whatever the profile
// says; true when it runs already.
bool StartContentServer(std::string* error);
// Stops it; the placeholder then reads as written again.
void StopContentServer();

// "http://127.0.0.1:PORT", or empty while the content server is stopped.
std::string ContentServerUrl();
// Its port, connection count and received requests (cleared by Reset and load).
const EmuHttpServer& ContentServer();

}  // namespace veltemu

#endif
