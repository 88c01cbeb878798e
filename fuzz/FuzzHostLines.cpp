// The host's line reader and request dispatcher: the fuzzed bytes are the
// host's standard input. The reader's limit is small here so that over-long
// lines happen. Lines that wait on purpose ("wait"), and timers, which outlive
// the input, are left out; a merged profile keeps the temporary root. Every
// line the quick reader takes must read the same through jsoncpp's reader.
#include <EventRelay.h>
#include <HostRuntime.h>
#include <LineReader.h>
#include <QuickJsonObject.h>
#include <RequestDispatcher.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "FuzzTv.h"

namespace {

const std::size_t kFuzzMaxLineBytes = 4096;

HostRuntime* Host()
{
    static HostRuntime* host = new HostRuntime(std::fopen("/dev/null", "w"), false);
    return host;
}

void CheckQuickReader(const std::string& text)
{
    Json::Value quick;
    if (!QuickParseObject(text, &quick)) {
        return;
    }
    static const std::unique_ptr<Json::CharReader> strict(NewStrictLineReader());
    Json::Value value;
    if (!strict->parse(text.data(), text.data() + text.size(), &value, nullptr) || !(value == quick)) {
        std::fprintf(stderr, "the quick reader differs from jsoncpp on: %s\n", text.c_str());
        std::abort();
    }
}

// False for lines left out; a merge line gets the temporary root.
bool Admit(InputLine* line)
{
    CheckQuickReader(line->strText);
    Json::Value value;
    const uint8_t* text = reinterpret_cast<const uint8_t*>(line->strText.data());
    if (line->bTooLong || !veltfuzz::ParseJson(text, line->strText.size(), &value) || !value.isObject()) {
        return true;
    }
    if (value.isMember("wait") || value["host"] == "setTimer") {
        return false;
    }
    if (value["platform"] == "merge" && value["profile"].isObject()) {
        veltfuzz::PinRoot(&value["profile"]);
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        line->strText = Json::writeString(compact, value);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veltfuzz::StartTv();
    veltfuzz::StartMainLoop();
    StartRelayingEvents(Host());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    // A writer thread, since the input may be larger than the pipe holds.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t wrote = write(fds[1], data + done, size - done);
            if (wrote <= 0) {
                break;
            }
            done += static_cast<std::size_t>(wrote);
        }
        close(fds[1]);
    });
    {
        CLineReader reader(fds[0], kFuzzMaxLineBytes);
        CRequestDispatcher dispatcher(*Host());
        InputLine line;
        while (reader.Next(&line)) {
            if (Admit(&line)) {
                dispatcher.Handle(line);
            }
        }
    }
    writer.join();
    close(fds[0]);
    veltfuzz::ResetTv();
    return 0;
}
