// Recordings of the virtual TV keep the most recent calls only: a long run
// (the soak) must not grow the TV's memory with every request.
#include "TvTestSupport.h"

#include <VirtualTV.h>
#include <aul.h>
#include <sso.h>
#include <vconf.h>
#include <was.h>

#include <functional>
#include <string>

namespace {

const int kKept = 1000;
const int kCalls = kKept + 5;

struct RecordingCase {
    const char* observation;
    std::function<void(int)> call;  // one recorded call; the argument counts them
};

class RecordingBoundsTest : public velttest::TvTest {};

TEST_F(RecordingBoundsTest, EachRecordingKeepsTheMostRecentThousand)
{
    // Failed calls are recorded too, and answer at once, without callbacks.
    Merge(velttest::ParseJson(R"({"failures": {"sso_show": -1, "sso_identify_current_user_info": -1}})"));
    const RecordingCase cases[] = {
        {"settings_writes", [](int i) { vconf_set_int("db/test/bounded", i); }},
        {"launches", [](int) { aul_launch_app("not.installed", nullptr); }},
        {"terminations", [](int) { aul_terminate_pid(999999); }},
        {"sso_screens", [](int) { sso_show(30, 0, "org.caller", nullptr, nullptr); }},
        {"sso_identity_queries", [](int) { sso_identify_current_user_info(nullptr, nullptr); }},
        {"web_launches", [](int) { was_launch_webapp("not.installed", "", "", nullptr, nullptr); }},
        {"metadata_queries",
         [](int) {
             char* value = nullptr;
             was_get_metadata_key("http://h/tv/metadata/none", "3201504001965", &value);
         }},
    };
    for (const RecordingCase& c : cases) {
        SCOPED_TRACE(c.observation);
        for (int i = 0; i < kCalls; ++i) {
            c.call(i);
        }
        EXPECT_EQ(Observe(c.observation).size(), static_cast<unsigned>(kKept));
    }
    const Json::Value writes = Observe("settings_writes");
    EXPECT_EQ(writes[0]["value"], kCalls - kKept);
    EXPECT_EQ(writes[kKept - 1]["value"], kCalls - 1);
}

}  // namespace
