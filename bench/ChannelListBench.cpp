// The channel-list build both channel-list helpers share (ZQBuildRemoteList),
// for a content-server client holding 100,000 channels: RF and MBR, in the US
// and elsewhere, every log line written to a file; against the jsoncpp parse
// of the same channel-list text alone.
#include <benchmark/benchmark.h>

#include <BCAPI.h>
#include <VirtualTV.h>
#include <ZQChannelList.h>
#include <json/json.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "BenchLogFile.h"

namespace {

const int kChannels = 100000;

Json::Value ChannelList()
{
    Json::Value array(Json::arrayValue);
    for (int i = 0; i < kChannels; ++i) {
        const int major = 2 + i / 10;
        const int minor = 1 + i % 10;
        Json::Value channel(Json::objectValue);
        channel["str_channel_number"] = std::to_string(major) + "-" + std::to_string(minor);
        channel["str_major"] = std::to_string(major);
        channel["str_minor"] = std::to_string(minor);
        channel["str_program_source_id"] = std::to_string(1000 + i);
        array.append(channel);
    }
    Json::Value list(Json::objectValue);
    list["channel_array"] = array;
    return list;
}

bool LoadTv(const std::string& country, std::string* error)
{
    Json::Value profile(Json::objectValue);
    profile["system_settings"]["string"]["10036"] = country;
    Json::Value& mso = profile["content_server_client"]["remote_content_mso"];
    mso["configuration"]["config"]["source"] = 0;
    const Json::Value channels = ChannelList();
    mso["full_channel_list"] = channels;
    mso["tunable_channel_list"] = channels;
    return BenchLoadTv(profile, error);
}

void BM_BuildList(benchmark::State& state, EVELTReceiveType kind, const std::string& country)
{
    std::string error;
    if (!LoadTv(country, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The virtual TV renders its answer text on the first call; a platform
    // service hands over text it holds, so that first call is not measured.
    std::string text;
    BCAPI::GetRemoteContentMSOAPI()->GetFullChannelList(R"({"activityID":0})", text);
    BCAPI::GetRemoteContentMSOAPI()->GetTunableChannelList(R"({"activityID":0})", text);
    std::size_t size = 0;
    for (auto _ : state) {
        Json::Value list;
        std::map<int, std::string> numbers;
        ZQBuildRemoteList(kind, country, list, numbers);
        size = list.size();
    }
    veltemu::FlushLog();
    state.counters["channels"] = static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * kChannels);
}

// The text the content-server client answers, parsed and nothing else.
void BM_ParseListText(benchmark::State& state)
{
    std::string error;
    if (!LoadTv("US", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string text;
    BCAPI::GetRemoteContentMSOAPI()->GetFullChannelList(R"({"activityID":0})", text);
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    for (auto _ : state) {
        Json::Value parsed;
        reader->parse(text.data(), text.data() + text.size(), &parsed, nullptr);
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.SetItemsProcessed(state.iterations() * kChannels);
}

BENCHMARK(BM_ParseListText)->Apply(MillisecondRounds);
BENCHMARK_CAPTURE(BM_BuildList, RF_US, EVELTReceiveType::RF, "US")->Apply(MillisecondRounds);
BENCHMARK_CAPTURE(BM_BuildList, MBR_US, EVELTReceiveType::MBR, "US")->Apply(MillisecondRounds);
BENCHMARK_CAPTURE(BM_BuildList, RF_DE, EVELTReceiveType::RF, "DE")->Apply(MillisecondRounds);
BENCHMARK_CAPTURE(BM_BuildList, MBR_DE, EVELTReceiveType::MBR, "DE")->Apply(MillisecondRounds);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithLogFile(argc, argv);
}
