/*
 * Tests the tune-helper info singleton and the V2 helper's operator-box route against a virtual TV
 * loaded through the TuneTest fixture. SplitFunction is checked on plain strings. Operator names
 * and configuration reads are checked by loading a profile and reading back what the info object
 * derives. The last test starts the local operator-box server and checks the HTTP request it
 * receives after a setChannel call.
 */
#include <gtest/gtest.h>

#include <EmuLocalServers.h>
#include <VELTTuneHelperInfo.h>
#include <VELTTuneHelperV2.h>

#include <string>
#include <vector>

#include "TuneTestSupport.h"

namespace {

using velttest::ParseJson;
using velttest::TvShape;

class TuneHelperInfoTest : public velttest::TuneTest {};

TEST_F(TuneHelperInfoTest, SplitFunction)
{
    // Each separator adds one piece and empty pieces are kept. Empty input gives one empty piece,
    // "-" gives two, and "7--2" gives "7", "", "2".
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {""}}, {"7", {"7"}}, {"7-2", {"7", "2"}}, {"7-2-9", {"7", "2", "9"}}, {"-", {"", ""}}, {"7--2", {"7", "", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CVELTTuneHelperInfo::SplitFunction(c.text, '-'), c.pieces);
    }
}

TEST_F(TuneHelperInfoTest, OperatorNames)
{
    // Only the three listed prefixed names lose their "livetv_" prefix. "livetv_other" comes back
    // whole, and a bare name or an empty string is returned as given.
    const struct {
        const char* selected;
        const char* name;
    } cases[] = {
        {"livetv_directv", "directv"}, {"livetv_dish", "dish"}, {"livetv_twc", "twc"},
        {"dish", "dish"},              {"livetv_other", "livetv_other"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        TvShape shape;
        shape.selectedMvpd = c.selected;
        // The same singleton is queried in every iteration, so it is expected to reflect each
        // newly loaded selection.
        UseTv(shape);
        EXPECT_EQ(CVELTTuneHelperInfo::GetInstance().GetMVPDType(), c.name);
    }
}

// Configuration values that are missing, of another type or unreadable.
TEST_F(TuneHelperInfoTest, ConfigurationReads)
{
    // Device type "X" reads as -1 and a number as 0. A string source or one too large for an int
    // reads as -1. A configuration that is not an object, unparseable, empty, null or absent gives
    // -1 for both.
    const struct {
        const char* mso;
        int deviceType;
        int sourceType;
    } cases[] = {
        {R"({"configuration": {"config": {"strDeviceType": "X", "source": 4}}})", -1, 4},
        {R"({"configuration": {"config": {"strDeviceType": 5, "source": "4"}}})", 0, -1},
        {R"({"configuration": {"config": {"source": 1e20}}})", 0, -1},
        {R"({"configuration": {"config": "X"}})", -1, -1},
        {R"({"configuration": "not json"})", -1, -1},
        {R"({"configuration": ""})", -1, -1},
        {R"({"configuration": null})", -1, -1},
        {R"({"available": false})", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mso);
        Json::Value profile;
        profile["content_server_client"]["remote_content_mso"] = ParseJson(c.mso);
        LoadProfile(profile);
        // A fresh object is built after each profile is loaded, instead of the singleton.
        CVELTTuneHelperInfo info;
        EXPECT_EQ(info.GetTuneDeviceType(), c.deviceType);
        EXPECT_EQ(info.GetSourceType(), c.sourceType);
    }
}

// Every operator-box request goes to port 4000, so all of them live in this one test.
TEST_F(TuneHelperInfoTest, OperatorBoxReceivesTheTune)
{
    TvShape shape;
    shape.deviceType = "X";
    shape.ipControl = "IP";
    shape.selectedMvpd = "livetv_directv";
    shape.source = 5;
    UseTv(shape);
    std::string error;
    ASSERT_TRUE(veltemu::StartOperatorBox(&error)) << error;
    // The server is shared, so only requests beyond this count belong to this tune.
    const size_t nBefore = veltemu::OperatorBox().Requests().size();

    action act;
    act.jsonRequest = ParseJson(R"({"func": "setChannel", "params": {"channelNumber": "502-1"}})");
    EXPECT_EQ(CVELTTuneHelperV2::GetInstance()->CallAPI(act)["rsp"], true);

    // The box is reached asynchronously, so the test waits up to 30000 ms for the one extra
    // request.
    EXPECT_TRUE(veltemu::OperatorBox().WaitForRequests(nBefore + 1, 30000));
    const auto requests = veltemu::OperatorBox().Requests();
    // Stopped before the ASSERT below, so a failing count cannot leave the server running.
    veltemu::StopOperatorBox();
    ASSERT_EQ(requests.size(), nBefore + 1);
    EXPECT_EQ(requests.back().method, "GET");
    // Only the major "502" of "502-1" reaches the path, after the operator name with its prefix
    // removed.
    EXPECT_EQ(requests.back().uri, "/api/v1/directv/tune/502");
    EXPECT_EQ(TvCalls("SetSource"), ParseJson(R"([{"call": "SetSource", "source": 5, "app_id": "NoAppId", "result": 0}])"));
}

}  // namespace
