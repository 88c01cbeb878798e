// How the loopback HTTP server speaks evhttp: method names, and writing a
// scripted reply (or raw bytes) on a request. Loop thread only; no locks.
#ifndef VELT_EMULATOR_EMU_HTTP_REPLIES_H
#define VELT_EMULATOR_EMU_HTTP_REPLIES_H

#include "EmuHttpReply.h"

#include <event2/http.h>

#include <string>

namespace veltemu {

// "GET", ...; empty for a method libevent does not name.
const char* EmuHttpMethodText(evhttp_cmd_type command);
// Every method above, for evhttp_set_allowed_methods.
ev_uint16_t EmuHttpAllMethods();

// 404 with {"error":"not found"}.
EmuHttpReply EmuHttpNotFound();

// Sends the reply and hands the request back to libevent (which frees it,
// also when its client has gone).
void EmuHttpSendReply(evhttp_request* req, const EmuHttpReply& reply);

// Writes raw as the whole reply on the request's connection, then closes the
// connection. Call it outside evhttp's own callbacks (from a timer).
void EmuHttpSendRaw(evhttp_request* req, const std::string& raw);

}  // namespace veltemu

#endif
