// What a scripted route of the loopback HTTP server answers. Shared by the
// server (EmuHttpServer.h) and the code that writes replies on evhttp
// (EmuHttpReplies.h). Plain values; no threads.
#ifndef VELT_EMULATOR_EMU_HTTP_REPLY_H
#define VELT_EMULATOR_EMU_HTTP_REPLY_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace veltemu {

using EmuHttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What a route answers.
struct EmuHttpReply {
    int status = 200;
    std::string reason;          // empty: the usual phrase for the status
    EmuHttpHeaders headers;      // added in order; a Content-Type here wins
    std::string body;
    std::string contentType;     // used when headers name no Content-Type; may be empty
    std::size_t bodyBytes = 0;   // > 0: the body is body (or "x") repeated to exactly this size
    int delayMs = 0;             // waits on a loop timer, never blocking other connections
    bool neverAnswer = false;    // keeps the request open until the client gives up
    std::string raw;             // non-empty: these bytes are the whole reply, then the
                                 // connection closes (for replies evhttp would not write)
};

}  // namespace veltemu

#endif
