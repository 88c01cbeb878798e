// The TV-service middleware: searches over the channel database, source and
// service switches, proxies and their release, injected failures.
#include "TvTestSupport.h"

#include <TVServiceAPI.h>
#include <VirtualTV.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using velttest::ParseJson;

// Three services: UCS-2, 8-bit and raw-byte names, a u64 tag, and one without a minor.
const char kDatabase[] = R"({"tv_service": {"services": [
    {"12": 1, "13": 7, "14": 1, "16": {"ucs2": "KIRO-HD"}, "90": "Seven", "65": 18446744073709551615},
    {"12": 2, "13": 7, "14": 2, "16": {"bytes_hex": "d800"}},
    {"13": 9}]}})";

class TvServiceTest : public velttest::TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        ASSERT_EQ(TVServiceAPI::CreateSourceControl(PROFILE_MAIN, 0, m_source), 0);
        ASSERT_EQ(TVServiceAPI::CreateServiceNavigation(PROFILE_MAIN, 0, m_navigation), 0);
        ASSERT_EQ(TVServiceAPI::CreateService(m_service), 0);
    }
    void TearDown() override
    {
        TVServiceAPI::DestroyServiceNavigation(m_navigation);
        TVServiceAPI::DestroySourceControl(m_source);
        TvTest::TearDown();
    }

    ISourceControl* m_source = nullptr;
    IServiceNavigation* m_navigation = nullptr;
    IService* m_service = nullptr;
};

// Reads the id tag of each entry; an entry without one keeps TC_SERVICE_ID_INVALID, which is how
// the third database service appears in the expected lists.
std::vector<TCServiceId> Ids(const std::vector<TCServiceData>& list)
{
    std::vector<TCServiceId> ids;
    for (const TCServiceData& data : list) {
        TCServiceId id = TC_SERVICE_ID_INVALID;
        data.Get(SERVICE_DATA_SERVICE_ID, id);
        ids.push_back(id);
    }
    return ids;
}

TEST_F(TvServiceTest, EveryConditionMustHold)
{
    LoadProfile(ParseJson(kDatabase));
    // ~0ULL is the largest u64, 18446744073709551615, which is the value that tag 65 holds in the
    // first service.
    const unsigned long long all = ~0ULL;
    // All conditions in a case must hold. 'missing tag' fails because the service with tag 13 of 9
    // has no tag 14; text must match whole, so a prefix finds nothing; a string never matches a
    // numeric tag; raw bytes compare as they are stored.
    const struct {
        const char* what;
        std::function<void(TCCriteriaHelper&)> where;
        std::vector<TCServiceId> ids;
    } cases[] = {
        {"nothing asked", [](TCCriteriaHelper&) {}, {1, 2, TC_SERVICE_ID_INVALID}},
        {"int", [](TCCriteriaHelper& c) { c.Where(13, 7); }, {1, 2}},
        {"two ints", [](TCCriteriaHelper& c) { c.Where(13, 7); c.Where(14, 2); }, {2}},
        {"missing tag", [](TCCriteriaHelper& c) { c.Where(13, 9); c.Where(14, 1); }, {}},
        {"negative int", [](TCCriteriaHelper& c) { c.Where(13, -1); }, {}},
        {"8-bit text", [](TCCriteriaHelper& c) { c.Where(90, std::string("Seven")); }, {1}},
        {"UCS-2 text by its UTF-8 form", [](TCCriteriaHelper& c) { c.Where(16, std::string("KIRO-HD")); }, {1}},
        {"text prefix", [](TCCriteriaHelper& c) { c.Where(16, std::string("KIRO")); }, {}},
        {"text on a number", [](TCCriteriaHelper& c) { c.Where(13, std::string("7")); }, {}},
        {"raw bytes as they stand", [](TCCriteriaHelper& c) { c.Where(16, std::string("\xd8\x00", 2)); }, {2}},
        {"u64", [all](TCCriteriaHelper& c) { c.Where(65, all); }, {1}},
        {"u64 and a failing int", [all](TCCriteriaHelper& c) { c.Where(65, all); c.Where(14, 2); }, {}},
    };
    for (const auto& c : cases) {
        TCCriteriaHelper criteria;
        c.where(criteria);
        // Starts with one default entry, and Ids compares the whole list, so a leftover entry
        // would show up as an extra id.
        std::vector<TCServiceData> list(1);  // filled afresh
        TCService first;
        // 99 is a sentinel: it is overwritten by the first match's id, or by TC_SERVICE_ID_INVALID
        // when nothing matches.
        first.nServiceId = 99;
        // GetServiceList answers 1 even for an empty result, while FindService answers 0 when no
        // service matches.
        EXPECT_EQ(m_navigation->GetServiceList(criteria, list, first, 0, 0), 1) << c.what;
        EXPECT_EQ(Ids(list), c.ids) << c.what;
        EXPECT_EQ(first.nServiceId, c.ids.empty() ? TC_SERVICE_ID_INVALID : c.ids[0]) << c.what;

        TCServiceData found;
        EXPECT_EQ(m_service->FindService(criteria, found, 1), c.ids.empty() ? 0 : 1) << c.what;
    }
}

TEST_F(TvServiceTest, FetchedTagsAreTheOnesTheServiceHas)
{
    LoadProfile(ParseJson(kDatabase));
    TCCriteriaHelper criteria;
    // Fetch limits the returned tags to those asked for that the service actually holds; 99 is
    // held by no service, so only 12 and 16 come back.
    criteria.Fetch(12);
    criteria.Fetch(16);
    criteria.Fetch(99);  // a tag no service holds
    criteria.Where(13, 7);
    TCServiceData data;
    ASSERT_EQ(m_service->FindService(criteria, data, 1), 1);
    EXPECT_EQ(data.Tags(), (std::vector<EServiceDataTag>{12, 16}));
    std::string name;
    ASSERT_TRUE(data.Get(16, name));
    // A name given as UCS-2 in the profile is returned as two bytes per character with the high
    // byte first: 7 characters give 14 bytes.
    EXPECT_EQ(name, std::string("\0K\0I\0R\0O\0-\0H\0D", 14));  // UCS-2 big-endian

    // With nothing fetched, every tag of the matched service comes back, in ascending tag order.
    TCCriteriaHelper everything;
    everything.Where(12, 1ULL);
    TCServiceData all;
    TCService service;
    ASSERT_EQ(m_navigation->GetOptimumService(everything, all, service), 1);
    EXPECT_EQ(all.Tags(), (std::vector<EServiceDataTag>{12, 13, 14, 16, 65, 90}));
    EXPECT_EQ(service.nServiceId, 1u);
}

TEST_F(TvServiceTest, OptimumServiceByMajorAndMinor)
{
    LoadProfile(ParseJson(kDatabase));
    const struct {
        unsigned short major, minor;
        bool built;
        int result;
        TCServiceId id;
    } cases[] = {
        {7, 0, true, 1, 1},  // minor 0: the first service of the major
        {7, 2, true, 1, 2},
        {9, 0, true, 1, TC_SERVICE_ID_INVALID},  // found, but it has no id
        {8, 0, true, 0, 42},
        {0, 0, false, 0, 42},
    };
    for (const auto& c : cases) {
        TCCriteriaHelper criteria;
        // Minor 0 builds one condition and any other minor builds two; major 0 builds none and
        // returns false, so that case stops here.
        EXPECT_EQ(TCNavigationModeHelper::GetOptimumCriteria(c.major, c.minor, criteria, 0), c.built);
        EXPECT_EQ(criteria.Conditions().size(), !c.built ? 0u : c.minor == 0 ? 1u : 2u);
        if (!c.built) {
            continue;
        }
        TCServiceData data;
        TCService service;
        // 42 shows whether the call wrote an id: it stays 42 when nothing matches (result 0), and
        // becomes TC_SERVICE_ID_INVALID when the match has no id.
        service.nServiceId = 42;
        EXPECT_EQ(m_navigation->GetOptimumService(criteria, data, service), c.result) << c.major << "-" << c.minor;
        EXPECT_EQ(service.nServiceId, c.id) << c.major << "-" << c.minor;
    }
}

TEST_F(TvServiceTest, SwitchesChangeTheTvAndAreRecorded)
{
    ESourceState state = SOURCE_STATE_INACTIVE;
    ASSERT_EQ(m_source->GetSourceState(state), 1);
    EXPECT_EQ(state, SOURCE_STATE_ACTIVE);
    // Source 32 is refused with -1 and changes nothing, while 31 is accepted with 0, and 31 is
    // what GetCurrentSource reports.
    EXPECT_EQ(m_source->SetSource(static_cast<ESource>(32), "NoAppId"), -1);
    EXPECT_EQ(m_source->SetSource(static_cast<ESource>(31), "NoAppId"), 0);
    ESource source = SOURCE_TYPE_TV;
    ASSERT_EQ(m_source->GetCurrentSource(source), 1);
    EXPECT_EQ(source, 31);

    // After deactivation the state reads SOURCE_STATE_NONE, not SOURCE_STATE_INACTIVE.
    EXPECT_EQ(m_source->DeactivateSource(), 1);
    ASSERT_EQ(m_source->GetSourceState(state), 1);
    EXPECT_EQ(state, SOURCE_STATE_NONE);
    EXPECT_EQ(m_source->SetSource(SOURCE_TYPE_TV, 4099ULL, "NoAppId"), 0);  // back on the TV, on KING

    // Both the invalid id and 77 answer 0 without switching; only the TCService overload with 4097
    // answers 1.
    EXPECT_EQ(m_navigation->SetService(TC_SERVICE_ID_INVALID, 0, 0, "app"), 0);
    EXPECT_EQ(m_navigation->SetService(77ULL, 0, 0, "app"), 0);  // not in the database
    TCService komo;
    komo.nServiceId = 4097;
    EXPECT_EQ(m_navigation->SetService(komo, 0, 0, "app"), 1);
    TSTvMode mode;
    // The antenna mode still reads 1 here, before SetTvMode changes it.
    ASSERT_EQ(m_navigation->GetTvMode(mode), 1);
    EXPECT_EQ(mode.antennaMode, 1);
    EXPECT_EQ(m_navigation->SetTvMode(TSTvMode(2, 1), "app"), 1);

    // The state after all the switches: active again through SetSource(SOURCE_TYPE_TV, ...) and
    // tuned to 4097, whose channel entry comes from the TV's database.
    const Json::Value tv = Observe("tv_service");
    EXPECT_EQ(tv["source_state"], 1);
    EXPECT_EQ(tv["current_source"], 0);
    EXPECT_EQ(tv["current_service"], 4097);
    EXPECT_EQ(tv["channel"], ParseJson(R"({"major": 4, "minor": 1, "name": "KOMO-HD"})"));
    EXPECT_EQ(tv["tv_mode"], ParseJson(R"({"antenna_mode": 2, "service_mode": 1})"));

    const Json::Value calls = Observe("tv_service_calls");
    // One entry per switching call, failed ones included: three SetSource, DeactivateSource, three
    // SetService and SetTvMode make 8; the getters are not recorded.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0], ParseJson(R"({"call": "SetSource", "source": 32, "app_id": "NoAppId", "result": -1})"));
    EXPECT_EQ(calls[2], ParseJson(R"({"call": "DeactivateSource", "result": 1})"));
    EXPECT_EQ(calls[3]["service_id"], 4099);
    // TC_SERVICE_ID_INVALID is recorded as the full u64 number, so the expected value is parsed
    // from text.
    EXPECT_EQ(calls[4]["service_id"], ParseJson("18446744073709551615"));
    EXPECT_EQ(calls[6], ParseJson(R"({"call": "SetService", "service_id": 4097, "app_id": "app", "result": 1})"));
    EXPECT_EQ(calls[7], ParseJson(
        R"({"call": "SetTvMode", "antenna_mode": 2, "service_mode": 1, "app_id": "app", "result": 1})"));
    // Reset clears the call recording but keeps the TV's state, so the current service is still
    // 4097.
    veltemu::Reset();
    EXPECT_TRUE(Observe("tv_service_calls").empty());
    EXPECT_EQ(Observe("tv_service")["current_service"], 4097);
}

TEST_F(TvServiceTest, ProxiesAreCountedAndBadDestroysIgnored)
{
    IVideoControl* video = nullptr;
    ASSERT_EQ(TVServiceAPI::CreateVideoControl(PROFILE_SUB, 0, video), 0);
    int size = 0;
    EXPECT_EQ(video->GetPictureSize(size), 1);
    // The sub-window video proxy reports a picture size of 3.
    EXPECT_EQ(size, 3);
    ISourceControl* other = nullptr;
    EXPECT_EQ(TVServiceAPI::CreateSourceControl(2, 0, other), -1);  // neither main nor sub window
    EXPECT_EQ(other, nullptr);
    Json::Value proxies = Observe("tv_service")["proxies"];
    // The two proxies from SetUp plus the video control.
    EXPECT_EQ(proxies, ParseJson(R"({"source_control": 1, "service_navigation": 1, "video_control": 1})"));

    EXPECT_EQ(TVServiceAPI::DestroyVideoControl(video), 0);
    EXPECT_EQ(TVServiceAPI::DestroyVideoControl(video), -1);  // twice: ignored
    // A proxy the TV never handed out; destroying it fails with -1.
    class Foreign : public ISourceControl {
        int GetSourceState(ESourceState&) override { return 0; }
        int GetCurrentSource(ESource&) override { return 0; }
        int SetSource(ESource, const std::string&) override { return 0; }
        int SetSource(ESource, TCServiceId, const std::string&) override { return 0; }
        int DeactivateSource() override { return 0; }
    } foreign;
    EXPECT_EQ(TVServiceAPI::DestroySourceControl(&foreign), -1);
    EXPECT_EQ(TVServiceAPI::DestroyServiceNavigation(nullptr), -1);

    IService* again = nullptr;
    EXPECT_EQ(TVServiceAPI::Destroy(), 0);
    ASSERT_EQ(TVServiceAPI::CreateService(again), 0);
    EXPECT_EQ(again, m_service);  // one per process, valid after Destroy
    TCServiceData data;
    EXPECT_EQ(again->FindService(TCCriteriaHelper(), data, 1), 1);

    const Json::Value tv = Observe("tv_service");
    EXPECT_EQ(tv["proxies"]["video_control"], 0);
    EXPECT_EQ(tv["proxies"]["source_control"], 1);
    EXPECT_EQ(tv["destroy_calls"], 1);
    // Three bad destroys: the second video destroy, Foreign and null.
    EXPECT_EQ(tv["bad_destroys"], 3);
}

TEST_F(TvServiceTest, InjectedFailuresAnswerTheirCode)
{
    const struct {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        {"CreateSourceControl",
         [] {
             // Starts non-null, so the case proves that a failing create clears the pointer; 1000
             // marks a pointer that was left set, and can never equal -9.
             ISourceControl* proxy = reinterpret_cast<ISourceControl*>(1);
             const int result = TVServiceAPI::CreateSourceControl(PROFILE_MAIN, 0, proxy);
             return proxy == nullptr ? result : 1000;
         }},
        {"CreateService",
         [] {
             IService* proxy = nullptr;
             const int result = TVServiceAPI::CreateService(proxy);
             return proxy == nullptr ? result : 1000;
         }},
        {"GetSourceState", [this] { ESourceState s; return m_source->GetSourceState(s); }},
        {"SetSource", [this] { return m_source->SetSource(static_cast<ESource>(5), "NoAppId"); }},
        {"SetService", [this] { return m_navigation->SetService(4099ULL, 0, 0, "NoAppId"); }},
        {"GetServiceList",
         [this] {
             std::vector<TCServiceData> list;
             TCService first;
             return m_navigation->GetServiceList(TCCriteriaHelper(), list, first, 0, 0);
         }},
        {"GetOptimumCriteria",
         [] {
             TCCriteriaHelper criteria;
             // This helper answers bool, so failure is mapped to -9 and compared like the other
             // cases.
             return TCNavigationModeHelper::GetOptimumCriteria(7, 1, criteria, 0) ? 1 : -9;
         }},
    };
    for (const auto& c : cases) {
        Json::Value failures;
        failures["failures"][c.name] = -9;
        Merge(failures);
        EXPECT_EQ(c.call(), -9) << c.name;
        veltemu::Reset();
    }
    // Nothing changed while failing; the failed switches are recorded with their code.
    Json::Value failing = ParseJson(R"({"failures": {"SetSource": -4}})");
    Merge(failing);
    EXPECT_EQ(m_source->SetSource(static_cast<ESource>(5), "NoAppId"), -4);
    // The failed switch to source 5 left current_source at 0.
    EXPECT_EQ(Observe("tv_service")["current_source"], 0);
    EXPECT_EQ(Observe("tv_service_calls")[0]["failure"], -4);
}

}  // namespace
