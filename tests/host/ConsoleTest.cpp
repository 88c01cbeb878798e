// The console's parts that decide without a browser: where it may listen, whom
// it admits, how it tells what a bounded recording gained, and what the screen
// shows as the pop-up bridge is launched on the virtual TV. The page itself is
// tested in a real browser (tests/console/).
#include <aul.h>
#include <bundle.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleAddress.h"
#include "ConsoleGuard.h"
#include "ConsoleRecords.h"
#include "ConsoleWatch.h"
#include "TvTestSupport.h"

namespace velttest {
namespace {

TEST(ConsoleAddressTest, ListensOnLoopbackOnly)
{
    const struct {
        const char* text;
        const char* ip;  // nullptr: refused
        int port;
    } cases[] = {
        {"8080", "127.0.0.1", 8080},
        {"0", "127.0.0.1", 0},
        {"localhost:9000", "127.0.0.1", 9000},
        {"127.0.0.1:65535", "127.0.0.1", 65535},
        {"127.3.2.1:80", "127.3.2.1", 80},
        {"[::1]:8080", "::1", 8080},
        {"0.0.0.0:8080", nullptr, 0},
        {"192.168.1.20:8080", nullptr, 0},
        {"[::]:8080", nullptr, 0},
        {"example.com:8080", nullptr, 0},
        {"::1:8080", nullptr, 0},
        {"65536", nullptr, 0},
        {"-1", nullptr, 0},
        {"80a", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        ConsoleAddress address;
        std::string error;
        const bool parsed = ParseConsoleAddress(c.text, &address, &error);
        // The error is streamed so that a failing case shows why the parser refused its text.
        EXPECT_EQ(parsed, c.ip != nullptr) << c.text << ": " << error;
        // The address fields are compared only after a successful parse; a refused text leaves
        // them unchecked.
        if (parsed && c.ip != nullptr) {
            EXPECT_EQ(address.strIp, c.ip) << c.text;
            EXPECT_EQ(address.nPort, c.port) << c.text;
        }
    }
    std::string error;
    ConsoleAddress address;
    ASSERT_FALSE(ParseConsoleAddress("0.0.0.0:8080", &address, &error));
    EXPECT_NE(error.find("loopback"), std::string::npos) << error;

    // ConsoleHostNames gives the Host values to accept for an address. Here that is the IPv6
    // literal with its brackets restored, then the localhost alias, both with the same port.
    address.strIp = "::1";
    address.nPort = 8080;
    EXPECT_EQ(ConsoleHostNames(address), (std::vector<std::string>{"[::1]:8080", "localhost:8080"}));
}

TEST(ConsoleGuardTest, AdmitsOnlyItsOwnPagesWithTheToken)
{
    std::string token;
    // Each token must be 64 lowercase hex characters, and two draws must differ.
    ASSERT_TRUE(NewConsoleToken(&token));
    std::string other;
    ASSERT_TRUE(NewConsoleToken(&other));
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(token, other);

    // The guard holds the token and the exact Host values it accepts; both the name and the port
    // must match one of them.
    const CConsoleGuard guard(token, {"127.0.0.1:8080", "localhost:8080"});
    const std::string own = "http://127.0.0.1:8080";
    // As the cases use it, each ask is a method, a Host, an Origin, a fetch-site marker and a
    // token. Status 0 means admitted and 403 means refused. The token must match exactly, so a
    // prefix or an extension is refused. For a POST, an Origin that is present must be the
    // console's own, "null" is refused, and a marker that is present must be "same-origin". A POST
    // with neither an Origin nor a marker is still admitted.
    const struct {
        const char* what;
        ConsoleAsk ask;
        int status;
    } cases[] = {
        {"page with the token", {"GET", "127.0.0.1:8080", "", "", token}, 0},
        {"by the name localhost", {"GET", "localhost:8080", "", "", token}, 0},
        {"action from its own page", {"POST", "127.0.0.1:8080", own, "same-origin", token}, 0},
        {"action from a tool", {"POST", "127.0.0.1:8080", "", "", token}, 0},
        {"no token", {"GET", "127.0.0.1:8080", "", "", ""}, 403},
        {"another token", {"GET", "127.0.0.1:8080", "", "", other}, 403},
        {"the token cut short", {"GET", "127.0.0.1:8080", "", "", token.substr(0, 63)}, 403},
        {"the token and more", {"GET", "127.0.0.1:8080", "", "", token + "0"}, 403},
        {"a rebound name", {"GET", "attacker.example:8080", "", "", token}, 403},
        {"another port", {"GET", "127.0.0.1:8081", "", "", token}, 403},
        {"no Host", {"GET", "", "", "", token}, 403},
        {"action from another site", {"POST", "127.0.0.1:8080", "http://attacker.example", "", token}, 403},
        {"action from another port", {"POST", "127.0.0.1:8080", "http://127.0.0.1:9999", "", token}, 403},
        {"action from an opaque origin", {"POST", "127.0.0.1:8080", "null", "", token}, 403},
        {"action marked cross-site", {"POST", "127.0.0.1:8080", "", "cross-site", token}, 403},
        {"action marked same-site", {"POST", "127.0.0.1:8080", "", "same-site", token}, 403},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(guard.Admit(c.ask).nStatus, c.status) << c.what;
    }
    EXPECT_FALSE(SameSecret("", ""));  // an empty token admits nobody
}

TEST(ConsoleRecordsTest, NewItemsOfABoundedRecording)
{
    using Items = std::vector<std::string>;
    // FirstNewItem answers the index in now of the first unseen item. The cases fit this rule:
    // find the longest tail of before that is also the start of now, and answer its length. For
    // example, {a,b,c} then {c,d,e} share {c}, which gives 1. Equal neighbours such as "x","x"
    // still count separately.
    const struct {
        const char* what;
        Items before;
        Items now;
        std::size_t firstNew;
    } cases[] = {
        {"first look", {}, {"a", "b"}, 0},
        {"nothing new", {"a", "b"}, {"a", "b"}, 2},
        {"grown", {"a", "b"}, {"a", "b", "c"}, 2},
        {"the same record again", {"a", "x"}, {"a", "x", "x"}, 2},
        {"full: the oldest dropped", {"a", "b", "c"}, {"b", "c", "d"}, 2},
        {"full: two dropped", {"a", "b", "c"}, {"c", "d", "e"}, 1},
        {"cleared and refilled", {"a", "b"}, {"x"}, 0},
        {"cleared", {"a", "b"}, {}, 0},
        {"more came than it keeps", {"a", "b"}, {"x", "y"}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstNewItem(c.before, c.now), c.firstNew) << c.what;
    }
    // The limit counts bytes; a cut that would land inside the multi-byte character keeps only
    // what comes before it.
    EXPECT_EQ(ClipText("h\xc3\xa9llo", 2), "h");  // never half a character
    // ClipJson replaces an over-large value with an object holding the clipped text and the full
    // size. The 100-character string serialises with its two quotes to 102 bytes, and 10 of them
    // are kept.
    const Json::Value clipped = ClipJson(Json::Value(std::string(100, 'x')), 10);
    EXPECT_EQ(clipped["clipped"].asString().size(), 10u);
    EXPECT_EQ(clipped["bytes"].asUInt64(), 102u);
}

// Each test gets a fresh CConsoleWatch over the virtual TV that TvTest sets up. The watch only
// takes in what happened when Poll is called, and Screen reads the "screen" part of its snapshot.
class ConsoleWatchTest : public TvTest {
protected:
    // Launches the pop-up bridge with a bundle, as the library's pop-ups do.
    void LaunchBridge(const std::map<std::string, std::string>& members)
    {
        // bundle_free runs when kb leaves scope, even when the ASSERT below returns early.
        std::unique_ptr<bundle, int (*)(bundle*)> kb(bundle_create(), bundle_free);
        for (const auto& member : members) {
            bundle_add_str(kb.get(), member.first.c_str(), member.second.c_str());
        }
        // A launch that fails answers a value of 0 or less and stops the test here.
        ASSERT_GT(aul_launch_app(kPopupBridgeId, kb.get()), 0);
    }

    std::vector<Json::Value> Poll()
    {
        std::vector<Json::Value> messages;
        // The messages the watch would send to the page after this look are handed back; several
        // tests call Poll only for its effect on the snapshot.
        m_watch.Poll(1000, &messages);
        return messages;
    }

    Json::Value Screen() { return m_watch.Snapshot()["screen"]; }

    CConsoleWatch m_watch;
};

// These are the members of a login pop-up as the bridge receives them: the style in popup_detail,
// a title, a description and two button labels.
const std::map<std::string, std::string> kLoginPopup = {{"callerId", "org.vireo.rerivudo"},
                                                         {"popup_detail", "LOGIN"},
                                                         {"title", "Sign In"},
                                                         {"desc", "Sign in to use this app."},
                                                         {"button1", "Sign In"},
                                                         {"button2", "Cancel"}};

TEST_F(ConsoleWatchTest, PopupsShowWhileTheBridgeIsInFrontAndCloseOnceAnswered)
{
    // The first Poll lets the watch see the application already in front before anything is
    // launched.
    Poll();
    EXPECT_EQ(Screen()["app"]["appid"], "org.vireo.tv-viewer");
    EXPECT_TRUE(Screen()["popup"].isNull());

    LaunchBridge(kLoginPopup);
    Poll();
    const Json::Value popup = Screen()["popup"];
    ASSERT_FALSE(popup.isNull());
    EXPECT_EQ(popup["style"], "LOGIN");
    EXPECT_EQ(popup["title"], "Sign In");
    // Buttons are numbered from 1 in the order of button1 and button2.
    EXPECT_EQ(popup["buttons"], ParseJson(R"([{"button": 1, "label": "Sign In"}, {"button": 2, "label": "Cancel"}])"));
    // The application under the pop-up stays on the screen.
    EXPECT_EQ(Screen()["app"]["appid"], "org.vireo.tv-viewer");

    // seq identifies this showing of the pop-up, and every reply must quote it.
    const long long seq = popup["seq"].asInt64();
    Json::Value reply;
    // A reply is refused for a seq that is not showing and for a button the pop-up lacks; it has
    // two.
    EXPECT_FALSE(m_watch.PopupReply(seq + 1, 1, &reply)) << "another pop-up";
    EXPECT_FALSE(m_watch.PopupReply(seq, 3, &reply)) << "a button it lacks";
    // Button 0 yields a RETURN reply rather than a button press, and the pop-up stays answerable,
    // as the reply with button 1 below shows.
    ASSERT_TRUE(m_watch.PopupReply(seq, 0, &reply));
    EXPECT_EQ(reply, ParseJson(R"({"popup": "RETURN"})"));
    ASSERT_TRUE(m_watch.PopupReply(seq, 1, &reply));
    EXPECT_EQ(reply, ParseJson(R"({"popup": "LOGIN", "button": 1})"));
    std::vector<Json::Value> messages;
    // After PopupAnswered the screen has no pop-up, and exactly one message of kind "screen" was
    // produced for the page.
    m_watch.PopupAnswered(&messages);
    EXPECT_TRUE(Screen()["popup"].isNull());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["kind"], "screen");
    // Once answered, the same seq is refused.
    EXPECT_FALSE(m_watch.PopupReply(seq, 1, &reply)) << "answered already";

    // Shown again, then closed by the library; an application in front hides it too.
    LaunchBridge(kLoginPopup);
    Poll();
    ASSERT_FALSE(Screen()["popup"].isNull());
    // An EXIT_POPUP launch from the library closes the pop-up that is showing.
    LaunchBridge({{"popup_detail", "EXIT_POPUP"}});
    Poll();
    EXPECT_TRUE(Screen()["popup"].isNull());
    LaunchBridge(kLoginPopup);
    // Another application launched over a pending pop-up takes the screen, and the pop-up is not
    // shown.
    ASSERT_GT(aul_launch_app("org.example.app", nullptr), 0);
    Poll();
    EXPECT_TRUE(Screen()["popup"].isNull());
    EXPECT_EQ(Screen()["app"]["appid"], "org.example.app");
    long long hidden = 0;  // the pop-up under the application: the last bridge launch
    for (const Json::Value& item : m_watch.Snapshot()["activity"]) {
        if (item["record"]["appid"] == kPopupBridgeId) {
            hidden = item["seq"].asInt64();
        }
    }
    // Knowing the seq of a pop-up hidden under an application is not enough: the reply is refused.
    EXPECT_FALSE(m_watch.PopupReply(hidden, 1, &reply)) << "not on the screen";
}

TEST_F(ConsoleWatchTest, ToastsAndLaunchesArriveAsActivity)
{
    Poll();
    // A toast goes through the bridge but appears only as activity, with its text under "toast".
    LaunchBridge({{"popup_detail", "TOAST_POPUP"}, {"desc", "Deleted."}});
    ASSERT_GT(aul_launch_app("org.example.app", nullptr), 0);
    Json::Value activity;
    // Only the last activity message of the poll is kept, and both launches must be in it.
    for (const Json::Value& message : Poll()) {
        if (message["kind"] == "activity") {
            activity = message["items"];
        }
    }
    ASSERT_EQ(activity.size(), 2u);
    EXPECT_EQ(activity[0]["toast"], "Deleted.");
    EXPECT_EQ(activity[1]["record"]["appid"], "org.example.app");
    EXPECT_FALSE(activity[1].isMember("toast"));
    // Activity items are in launch order, and seq grows with that order.
    EXPECT_LT(activity[0]["seq"].asInt64(), activity[1]["seq"].asInt64());
    // Nothing new, nothing sent.
    for (const Json::Value& message : Poll()) {
        EXPECT_NE(message["kind"], "activity");
    }
}

TEST_F(ConsoleWatchTest, KeepsOnlyTheMostRecentAndClipsLargeEvents)
{
    std::vector<std::pair<Json::Value, long long>> events;
    // With the large event appended, kEvents + 21 events arrive, so the oldest 21 (n from 0 to 20)
    // must be dropped.
    for (std::size_t i = 0; i < ConsoleBounds::kEvents + 20; ++i) {
        Json::Value event;
        event["id"] = "VconfCallback";
        event["rsp"]["n"] = static_cast<Json::UInt64>(i);
        events.emplace_back(event, 1000);
    }
    Json::Value large;
    large["id"] = "RestResponse";
    // At twice the per-event limit, this event is stored clipped to exactly kEventBytes.
    large["rsp"]["data"] = std::string(ConsoleBounds::kEventBytes * 2, 'x');
    events.emplace_back(large, 1000);
    std::vector<Json::Value> messages;
    m_watch.AddEvents(events, &messages);

    const Json::Value kept = m_watch.Snapshot()["events"];
    ASSERT_EQ(kept.size(), ConsoleBounds::kEvents);
    // Dropping 21 from the front leaves n = 21 as the oldest kept event.
    EXPECT_EQ(kept[0]["event"]["rsp"]["n"].asInt(), 21);  // the oldest were dropped
    const Json::Value& last = kept[kept.size() - 1];
    EXPECT_EQ(last["id"], "RestResponse");
    EXPECT_EQ(last["event"]["clipped"].asString().size(), ConsoleBounds::kEventBytes);
}

}  // namespace
}  // namespace velttest
