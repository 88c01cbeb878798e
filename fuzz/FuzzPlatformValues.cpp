// The values the platform and the servers hand the library, fuzzed while the
// entry points that read them run. Input: records separated by the byte 0x1e,
// each the text of one value, in the order of kSlots (missing records keep the
// profile's value). Settings and system settings are strings; content-server
// client answers are handed over as that very text; the content server's
// reply to a key-path request is the raw bytes of the last record.
#include <CallTable.h>
#include <HostOperations.h>
#include <HostRuntime.h>
#include <VELTEventForwarder.h>
#include <VirtualTV.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "FuzzTv.h"

namespace {

// Where each record goes: a member path of the profile.
const std::vector<std::vector<std::string>> kSlots = {
    {"settings", "db/mw/mso_config"},
    {"settings", "db/mvpd_list/selected_mvpd"},
    {"settings", "db/comss/countrycode"},
    {"system_settings", "string", "10036"},  // country
    {"system_settings", "string", "10040"},  // authentication token
    {"system_settings", "string", "10049"},  // DUID
    {"system_settings", "string", "10050"},  // content-server version
    {"system_settings", "string", "10060"},  // IP control
    {"system_settings", "string", "10062"},  // operator configuration
    {"content_server_client", "remote_content_mso", "configuration"},
    {"content_server_client", "remote_content_mso", "full_channel_list"},
    {"content_server_client", "remote_content_mso", "tunable_channel_list"},
    {"content_server_client", "virtual_channels", "provider_service"},
};

// Entry points that read those values.
const char* const kCalls[][2] = {
    {"productinfo", R"({"func": "getMobileZQTuneInfo"})"},
    {"productinfo", R"({"func": "getSystemConfig", "params": {"key": 48}})"},
    {"device", R"({"func": "getCountryCode"})"},
    {"tunehelper2", R"({"func": "setChannel", "params": {"channelNumber": "5-1", "sourceId": "1001"}})"},
    {"tunehelper", R"({"func": "setChannel", "params": {"tuneType": "Antenna", "channel": {"major": 5, "minor": 1}}})"},
    {"vantic", R"({"func": "getTVChannelData", "params": {}})"},
    {"zqhelper", R"({"func": "getChList", "params": {}})"},
    {"zqhelperimp", R"({"func": "getChList", "params": {}})"},
    {"rest", R"({"func": "send", "params": {"requrl": "api/v1/fuzz", "reqId": "fuzz"}})"},
};

std::atomic<int> g_nResponses{0};

void OnEvent(const Json::Value& event)
{
    if (event.isObject() && event["id"] == "RestResponse") {
        ++g_nResponses;
    }
}

HostRuntime* Host()
{
    // Never deleted, like the host's: library threads may still be at work.
    static HostRuntime* host = new HostRuntime(std::fopen("/dev/null", "w"), false);
    return host;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veltfuzz::StartTv();
    veltfuzz::StartMainLoop();
    InitializeChannelListHelpers();
    CVELTEventForwarder::SetListener(OnEvent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> records;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0x1e) {
            records.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    records.push_back(current);

    Json::Value profile(Json::objectValue);
    for (size_t i = 0; i < records.size() && i < kSlots.size(); ++i) {
        Json::Value* pAt = &profile;
        for (const std::string& member : kSlots[i]) {
            pAt = &(*pAt)[member];
        }
        *pAt = records[i];
    }
    // The content server answers the key-path request with the raw record.
    if (records.size() > kSlots.size()) {
        Json::Value route(Json::objectValue);
        route["path"] = "/api/v1/fuzz";
        route["raw"] = records[kSlots.size()];
        profile["content_server"]["routes"].append(route);
    }
    std::string error;
    if (!veltemu::MergeProfile(profile, &error)) {
        veltfuzz::ResetTv();
        return -1;  // a value the virtual TV refuses (a raw reply it cannot send)
    }
    veltemu::WaitNotificationsIdle(2000);
    const int nBefore = g_nResponses.load();
    for (const auto& call : kCalls) {
        Json::Value line(Json::objectValue);
        line["call"] = call[0];
        line["caller"] = "org.example.fuzz";
        Json::Value request;
        veltfuzz::ParseJson(reinterpret_cast<const uint8_t*>(call[1]), std::char_traits<char>::length(call[1]),
                            &request);
        line["request"] = request;
        try {
            HandleCall(line, *Host());
        } catch (const std::exception& e) {
            // No exception may leave an entry point.
            std::fprintf(stderr, "fuzz: %s threw %s\n", call[0], e.what());
            std::abort();
        }
    }
    // The reply is parsed on the engine's worker: wait for it (bounded).
    for (int i = 0; i < 200 && g_nResponses.load() == nBefore; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    veltfuzz::ResetTv();
    return 0;
}
