// Cost of one request through an entry point (CallVconfAPI "vconf_get_int",
// CallDeviceAPI "getModelInfo", CallProductInfoAPI "getSystemConfig") against
// the bare platform call it makes plus as many log lines as the entry point
// writes, written directly; and against what a user would write by hand for
// the same request with jsoncpp: the bare call, the lines, the request's
// members read and the same answer made. Every line goes to a file.
#include <benchmark/benchmark.h>

#include <VELTDeviceMediator.h>
#include <VELTLog.h>
#include <VELTProductInfoMediator.h>
#include <VELTSystemConfigKeys.h>
#include <VELTVconfMediator.h>
#include <VirtualTV.h>
#include <system_info.h>
#include <vconf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchLogFile.h"

namespace {

const char kIntKey[] = "db/bench/int";
const int kCountryConfigKey = 1;  // a text setting

action Request(const char* func, const Json::Value& params)
{
    action act;
    act.strCaller = "bench";
    act.jsonRequest["func"] = func;
    act.jsonRequest["params"] = params;
    return act;
}

Json::Value Params(const char* name, const Json::Value& value)
{
    Json::Value params(Json::objectValue);
    params[name] = value;
    return params;
}

// Lines one call of an entry point writes, counted in the recent ring.
template <typename Call>
int LinesPerCall(Call call)
{
    veltemu::ClearRecentLog();
    call();
    return static_cast<int>(veltemu::RecentLogLines(SIZE_MAX).size());
}

// The same number of lines, each with a short formatted text as the entry
// points write them.
void WriteLines(int n, const char* text)
{
    for (int i = 0; i < n; ++i) {
        VELT_LOGI("strFunc : %s", text);
    }
}

// The request is the caller's: made once, outside what is measured (the entry
// points read it in place). Each side is a function of its own, kept out of
// line, so that scripts/bench-instructions can count its instructions per call
// under callgrind; each answer is freed inside it, as a caller frees it.
action& VconfRequest()
{
    static action act = Request("vconf_get_int", Params("key", kIntKey));
    return act;
}

action& DeviceRequest()
{
    static action act = Request("getModelInfo", Json::Value(Json::objectValue));
    return act;
}

action& ProductRequest()
{
    static action act = Request("getSystemConfig", Params("key", kCountryConfigKey));
    return act;
}

Json::Value VconfAnswer()
{
    return CVELTVconfMediator::GetInstance()->CallVconfAPI(VconfRequest());
}

[[gnu::noinline]] void VconfEntry()
{
    benchmark::DoNotOptimize(VconfAnswer());
}

[[gnu::noinline]] void VconfBare(int lines)
{
    int value = 0;
    benchmark::DoNotOptimize(vconf_get_int(kIntKey, &value));
    WriteLines(lines, "vconf_get_int");
}

// By hand, as a user of jsoncpp writes it: members read with operator[],
// the answer's members inserted one by one.
Json::Value VconfAnswerByHand(int lines)
{
    const Json::Value& request = VconfRequest().jsonRequest;
    const std::string func = request["func"].asString();
    const std::string key = request["params"]["key"].asString();
    int value = 0;
    vconf_get_int(key.c_str(), &value);
    WriteLines(lines, "vconf_get_int");
    Json::Value answer;
    answer["req"] = func;
    answer["rsp"] = value;
    return answer;
}

[[gnu::noinline]] void VconfByHand(int lines)
{
    benchmark::DoNotOptimize(VconfAnswerByHand(lines));
}

Json::Value DeviceAnswer()
{
    return CVELTDeviceMediator::GetInstance()->CallDeviceAPI(DeviceRequest());
}

[[gnu::noinline]] void DeviceEntry()
{
    benchmark::DoNotOptimize(DeviceAnswer());
}

[[gnu::noinline]] void DeviceBare(int lines)
{
    char* value = nullptr;
    benchmark::DoNotOptimize(system_info_get_value_string(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, &value));
    std::free(value);
    WriteLines(lines, "getModelInfo");
}

Json::Value DeviceAnswerByHand(int lines)
{
    const std::string func = DeviceRequest().jsonRequest["func"].asString();
    char* value = nullptr;
    system_info_get_value_string(SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, &value);
    WriteLines(lines, "getModelInfo");
    Json::Value answer;
    answer["req"] = func;
    answer["rsp"] = value != nullptr ? value : "";
    std::free(value);
    return answer;
}

[[gnu::noinline]] void DeviceByHand(int lines)
{
    benchmark::DoNotOptimize(DeviceAnswerByHand(lines));
}

Json::Value ProductAnswer()
{
    return CVELTProductInfoMediator::GetInstance()->CallProductInfoAPI(ProductRequest());
}

[[gnu::noinline]] void ProductEntry()
{
    benchmark::DoNotOptimize(ProductAnswer());
}

[[gnu::noinline]] void ProductBare(int lines)
{
    char* value = vconf_get_str(g_PrdinfoConfigfMap[kCountryConfigKey].szPath);
    benchmark::DoNotOptimize(value);
    std::free(value);
    WriteLines(lines, "getSystemConfig");
}

Json::Value ProductAnswerByHand(int lines)
{
    const Json::Value& request = ProductRequest().jsonRequest;
    const std::string func = request["func"].asString();
    const int key = request["params"]["key"].asInt();
    char* value = vconf_get_str(g_PrdinfoConfigfMap[key].szPath);
    WriteLines(lines, "getSystemConfig");
    Json::Value answer;
    answer["req"] = func;
    answer["rsp"]["code"] = 0;
    answer["rsp"]["data"] = value != nullptr ? value : "";
    std::free(value);
    return answer;
}

[[gnu::noinline]] void ProductByHand(int lines)
{
    benchmark::DoNotOptimize(ProductAnswerByHand(lines));
}

template <void (*Entry)()>
void BM_Entry(benchmark::State& state)
{
    state.counters["log_lines_per_call"] = LinesPerCall(Entry);
    for (auto _ : state) {
        Entry();
    }
    veltemu::FlushLog();
    state.SetItemsProcessed(state.iterations());
}

template <void (*Entry)(), void (*Bare)(int)>
void BM_Bare(benchmark::State& state)
{
    const int lines = LinesPerCall(Entry);
    state.counters["log_lines_per_call"] = lines;
    for (auto _ : state) {
        Bare(lines);
    }
    veltemu::FlushLog();
    state.SetItemsProcessed(state.iterations());
}

// The by-hand side answers what the entry point answers, or the comparison
// is void.
template <void (*Entry)(), Json::Value (*Answer)(), Json::Value (*AnswerByHand)(int), void (*ByHand)(int)>
void BM_ByHand(benchmark::State& state)
{
    const int lines = LinesPerCall(Entry);
    if (AnswerByHand(lines) != Answer()) {
        state.SkipWithError("the answer made by hand differs from the entry point's");
        return;
    }
    state.counters["log_lines_per_call"] = lines;
    for (auto _ : state) {
        ByHand(lines);
    }
    veltemu::FlushLog();
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Entry<VconfEntry>)->Name("BM_CallVconfAPI_vconf_get_int")->Apply(MedianOfFive);
BENCHMARK(BM_Bare<VconfEntry, VconfBare>)->Name("BM_Bare_vconf_get_int")->Apply(MedianOfFive);
BENCHMARK(BM_ByHand<VconfEntry, VconfAnswer, VconfAnswerByHand, VconfByHand>)
    ->Name("BM_ByHand_vconf_get_int")
    ->Apply(MedianOfFive);
BENCHMARK(BM_Entry<DeviceEntry>)->Name("BM_CallDeviceAPI_getModelInfo")->Apply(MedianOfFive);
BENCHMARK(BM_Bare<DeviceEntry, DeviceBare>)->Name("BM_Bare_getModelInfo")->Apply(MedianOfFive);
BENCHMARK(BM_ByHand<DeviceEntry, DeviceAnswer, DeviceAnswerByHand, DeviceByHand>)
    ->Name("BM_ByHand_getModelInfo")
    ->Apply(MedianOfFive);
BENCHMARK(BM_Entry<ProductEntry>)->Name("BM_CallProductInfoAPI_getSystemConfig")->Apply(MedianOfFive);
BENCHMARK(BM_Bare<ProductEntry, ProductBare>)->Name("BM_Bare_getSystemConfig")->Apply(MedianOfFive);
BENCHMARK(BM_ByHand<ProductEntry, ProductAnswer, ProductAnswerByHand, ProductByHand>)
    ->Name("BM_ByHand_getSystemConfig")
    ->Apply(MedianOfFive);

}  // namespace

int main(int argc, char** argv)
{
    Json::Value profile(Json::objectValue);
    profile["settings"][kIntKey] = 42;
    profile["settings"][g_PrdinfoConfigfMap[kCountryConfigKey].szPath] = "US";
    return RunBenchmarksOnTv(argc, argv, profile);
}
