// Pop-up replies that act (uninstall, update, continue after sign-in) are taken
// only for the pop-up shown for the stored launch, once; otherwise they answer
// the abnormal case and change nothing.
#include <gtest/gtest.h>

#include <VirtualTV.h>

#include "LaunchTest.h"

namespace velttest {
namespace {

const char kAbnormal[] = "[QIX][qixLaunchBridge] Case is abnormal. Need to Check.";

class PopupReplyTest : public LaunchTest {
protected:
    Json::Value LaunchApp(const std::string& appId)
    {
        return Launch(R"({"func": "normal", "params": {"appId": ")" + appId + R"("}})");
    }
};

TEST_F(PopupReplyTest, RepliesToAPopupNeverShownChangeNothing)
{
    const struct {
        const char* name;
        const char* appId;     // launched first
        int launchResult;      // what that launch answers
        const char* popup;     // then this reply
        int button;
    } cases[] = {
        {"uninstall after a plain launch", "org.example.plain", 0, "TERMINATE", 1},
        {"update after a plain launch", "org.example.plain", 0, "UPDATE", 1},
        {"skip update after a plain launch", "org.example.plain", 0, "UPDATE", 2},
        {"sign in after a plain launch", "org.example.plain", 0, "LOGIN", 1},
        {"uninstall while the update pop-up is up", "org.example.update", 14, "TERMINATE", 1},
        {"sign in while the update pop-up is up", "org.example.update", 14, "LOGIN", 1},
        {"update while the uninstall question is up", "org.example.gone", -2, "UPDATE", 1},
        {"uninstall after a missing application", "org.example.missing", 1, "TERMINATE", 1},
    };
    for (const auto& c : cases) {
        Merge(ParseJson(R"({"signin": {"login_state": 0}})"));
        ASSERT_EQ(LaunchApp(c.appId)["result"], c.launchResult) << c.name;
        veltemu::Reset();
        const Json::Value answer = Reply(c.popup, c.button);
        EXPECT_EQ(answer["result"], -1) << c.name;
        EXPECT_EQ(answer["desc"], kAbnormal) << c.name;
        EXPECT_EQ(answer["kpi"], ParseJson(R"({"update": 0, "login": 0, "gamepad": 0})")) << c.name;
        EXPECT_TRUE(Observe("web_app_actions").empty()) << c.name;
        EXPECT_TRUE(Observe("web_launches").empty()) << c.name;
        EXPECT_TRUE(Observe("sso_screens").empty()) << c.name;
    }
}

TEST_F(PopupReplyTest, EachShownPopupTakesOneActingReply)
{
    // The terminate question: the first TERMINATE/1 uninstalls, a second finds no question.
    ASSERT_EQ(LaunchApp("org.example.gone")["result"], -2);
    EXPECT_EQ(Reply("TERMINATE", 1)["result"], 17);
    EXPECT_EQ(Reply("TERMINATE", 1)["desc"], kAbnormal);
    EXPECT_EQ(Observe("web_app_actions").size(), 1u);

    // The update pop-up: answered once; a reporting reply in between closes it too.
    ASSERT_EQ(LaunchApp("org.example.update")["result"], 14);
    EXPECT_EQ(Reply("TIMEOUT", 1)["result"], 11);
    EXPECT_EQ(Reply("UPDATE", 1)["desc"], kAbnormal);
    ASSERT_EQ(LaunchApp("org.example.update")["result"], 14);
    EXPECT_EQ(Reply("UPDATE", 1)["result"], 2);
    EXPECT_EQ(Reply("UPDATE", 1)["desc"], kAbnormal);

    // Reporting replies keep their answers whatever was shown.
    EXPECT_EQ(Reply("CERTIFICATE", 1)["result"], 8);
    EXPECT_EQ(Reply("RETURN", 1)["result"], 12);
}

}  // namespace
}  // namespace velttest
