/*
 * Exercises the VD util mediator singleton through CallVDUtilAPI and its member functions.
 * IsAvailableAddToHome reads a home-screen list file and reports whether the row is full and
 * whether the app is already on it. GetRerivudoVersion answers a fixed string, and the connection
 * counts are kept per caller, including under concurrent updates. DeleteCaptureFile deletes only
 * inside the capture directory, and m_resetInternalCapturePath clears it of .jpeg files or creates
 * it. SetUp lays the capture directory out under Root() and creates the singleton before any test
 * writes into it.
 */
#include <gtest/gtest.h>

#include <VELTVDUtilMediator.h>
#include <VirtualTV.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "TvTestSupport.h"

namespace fs = std::filesystem;

namespace {

class VDUtilMediatorTest : public velttest::TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        // The capture directory under the fixture root, the only place DeleteCaptureFile may
        // remove anything.
        m_captures = Root() + "/tmp/rerivudo";
        fs::create_directories(m_captures);
        Mediator();  // its creation empties the capture directory: done before a test lays it out
    }

    CVELTVDUtilMediator* Mediator() { return CVELTVDUtilMediator::GetInstance(); }

    // The caller name goes into strCaller, and GetRerivudoConnectCount looks it up to find the
    // count to report.
    Json::Value Call(const Json::Value& request, const std::string& caller = "")
    {
        action act;
        act.strCaller = caller;
        act.jsonRequest = request;
        return Mediator()->CallVDUtilAPI(act);
    }

    Json::Value AddToHome(const Json::Value& appId)
    {
        Json::Value request;
        request["func"] = "IsAvailableAddToHome";
        request["params"]["appId"] = appId;
        return Call(request)["rsp"];
    }

    bool DeleteCapture(const Json::Value& filePath)
    {
        Json::Value request;
        request["func"] = "DeleteCaptureFile";
        request["params"]["filePath"] = filePath;
        // A missing or non-boolean rsp reads as false here.
        return Call(request)["rsp"].asBool();
    }

    static void WriteFile(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    void WriteHomeList(const std::string& text)
    {
        // The home-screen list file that IsAvailableAddToHome reads on every call.
        WriteFile(Root() + "/opt/usr/home/owner/share/dornapps/first_screen/localAppList.txt", text);
    }

    // A list of count applications "app0", "app1", ...
    void WriteHomeList(int count)
    {
        Json::Value list;
        // Set explicitly so that a count of 0 still writes "data" as an empty array instead of
        // leaving the key out.
        list["data"] = Json::Value(Json::arrayValue);
        for (int i = 0; i < count; ++i) {
            list["data"][i]["appId"] = "app" + std::to_string(i);
        }
        WriteHomeList(list.toStyledString());
    }

    std::string m_captures;
};

// The row is full at 43 or more entries and not full at 42, and bAppExist is worked out
// separately. For example, 43 entries app0..app42 asked about "app42" answer "yes" to both.
TEST_F(VDUtilMediatorTest, HomeRowIsFullFrom43Entries)
{
    const struct {
        int count;
        const char* appId;
        const char* answer;
    } cases[] = {
        {42, "other", R"({"result": 0, "bExceedMaxCount": "no", "bAppExist": "no"})"},
        {43, "other", R"({"result": 0, "bExceedMaxCount": "yes", "bAppExist": "no"})"},
        {43, "app42", R"({"result": 0, "bExceedMaxCount": "yes", "bAppExist": "yes"})"},
        {1, "app0", R"({"result": 0, "bExceedMaxCount": "no", "bAppExist": "yes"})"},
        {0, "app0", R"({"result": 0, "bExceedMaxCount": "no", "bAppExist": "no"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + c.appId);
        // Each case overwrites the list file, so cases do not depend on each other.
        WriteHomeList(c.count);
        EXPECT_EQ(AddToHome(c.appId), velttest::ParseJson(c.answer));
    }
    EXPECT_TRUE(LogContains("CVELTVDUtilMediator app already exist in firstscreen!!"));
    EXPECT_TRUE(LogContains("CVELTVDUtilMediator Elements size : 43"));
}

TEST_F(VDUtilMediatorTest, BadListOrRequestAnswersMinusOne)
{
    // Result -1 with both flags "no" is the answer the mediator returns when it rejects a request
    // or cannot read the list.
    const char* untouched = R"({"result": -1, "bExceedMaxCount": "no", "bAppExist": "no"})";
    const struct {
        const char* list;  // nullptr: no list file
        Json::Value appId;
        const char* answer;
        const char* logged;
    } cases[] = {
        {R"({"data": []})", 5, untouched, "appId fail, due to param error"},
        {nullptr, "a", untouched, "[CVELTVDUtilMediator] file open fail"},
        {"{\"data\": [", "a", untouched, "[CVELTVDUtilMediator]  json parse fail"},
        // Odd but well-formed lists hold nothing that matches, and are answered.
        {"[1, 2]", "a", R"({"result": 0, "bExceedMaxCount": "no", "bAppExist": "no"})", "Elements size : 0"},
        {R"({"data": "a"})", "a", R"({"result": 0, "bExceedMaxCount": "no", "bAppExist": "no"})", "size : 0"},
        {R"({"data": [7, {"appId": 3}, {"appId": "a"}]})", "a",
         R"({"result": 0, "bExceedMaxCount": "no", "bAppExist": "yes"})", "Elements size : 3"},
    };
    // A numeric appId is refused even though the list is valid. A missing file and unparsable text
    // fail too. Well-formed lists without matching objects still answer result 0. In the last
    // list, the number 7 and the entry with a numeric appId count toward size 3, but only the "a"
    // entry matches.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list != nullptr ? c.list : "no list");
        // Removed before each case so the no-list case really has no file.
        fs::remove(Root() + "/opt/usr/home/owner/share/dornapps/first_screen/localAppList.txt");
        veltemu::ClearRecentLog();
        if (c.list != nullptr) {
            WriteHomeList(c.list);
        }
        EXPECT_EQ(AddToHome(c.appId), velttest::ParseJson(c.answer));
        EXPECT_TRUE(LogContains(c.logged));
    }
    Json::Value noParams;
    noParams["func"] = "IsAvailableAddToHome";
    // A request with no params at all gets the same untouched answer.
    EXPECT_EQ(Call(noParams)["rsp"], velttest::ParseJson(untouched));
}

TEST_F(VDUtilMediatorTest, AnswersVersionAndOddRequests)
{
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {R"({"func": "GetRerivudoVersion"})", R"({"req": "GetRerivudoVersion", "rsp": "20221013.1"})"},
        {R"({"func": "NoSuchThing"})", "null"},
        {R"({"func": false})", R"({"rsp": "func error"})"},
        {R"({"params": {}})", R"({"rsp": "func error"})"},
        {R"({"func": "DeleteCaptureFile"})", R"({"req": "DeleteCaptureFile", "rsp": false})"},
    };
    // DeleteCaptureFile without a filePath answers false but still echoes req, unlike the func
    // errors, which carry no req.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Call(velttest::ParseJson(c.request)), velttest::ParseJson(c.answer));
    }
    EXPECT_TRUE(LogContains("[GetRerivudoVersion] !!!!!! END --"));
}

TEST_F(VDUtilMediatorTest, CountsConnectionsPerCaller)
{
    const Json::Value request = velttest::ParseJson(R"({"func": "GetRerivudoConnectCount"})");
    EXPECT_EQ(Call(request, "count.never")["rsp"], 0);
    // Asking for an unknown caller's count returns 0 and does not create an entry for it.
    EXPECT_FALSE(Mediator()->m_IsExistAppID("count.never"));

    // Each update adds one for that caller, so two updates give the 2 expected below.
    Mediator()->m_UpdateRerivudoConnectCount("count.twice");
    Mediator()->m_UpdateRerivudoConnectCount("count.twice");
    EXPECT_EQ(Call(request, "count.twice"), velttest::ParseJson(R"({"req": "GetRerivudoConnectCount", "rsp": 2})"));
    EXPECT_TRUE(LogContains("m_GetRerivudoConnectCount appID = count.twice"));
}

// The host counts connections on its request thread while calls run on workers.
TEST_F(VDUtilMediatorTest, CountsSurviveConcurrentUpdatesAndReads)
{
    const int kThreads = 4;
    const int kUpdates = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kUpdates; ++i) {
                // i % 7 spreads the 500 updates of each thread over seven ids, while reads of
                // count.busy.0 interleave with the writes.
                Mediator()->m_UpdateRerivudoConnectCount("count.busy." + std::to_string(i % 7));
                Mediator()->m_GetRerivudoConnectCount("count.busy.0");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    int total = 0;
    for (int i = 0; i < 7; ++i) {
        total += Mediator()->m_GetRerivudoConnectCount("count.busy." + std::to_string(i));
    }
    // 4 threads × 500 updates = 2000, so any lost increment shows up as a smaller total.
    EXPECT_EQ(total, kThreads * kUpdates);
}

TEST_F(VDUtilMediatorTest, DeletesOnlyInsideTheCaptureDirectory)
{
    const std::string outside = Root() + "/keep.jpeg";
    WriteFile(outside, "x");
    // A link inside the capture directory whose target lies outside it; deleting it is refused,
    // and neither the link nor its target may go.
    fs::create_symlink(outside, m_captures + "/link-out.jpeg");
    WriteFile(m_captures + "/shot.jpeg", "x");
    // A directory holding a file, to show that a directory path is removed whole.
    WriteFile(m_captures + "/folder/inner.jpeg", "x");

    // "/../../keep.jpeg" escapes the directory even though the text starts with it. The directory
    // itself and "/." name the capture directory and are refused. The empty path and a missing
    // file fail the path check instead.
    const struct {
        std::string path;
        bool deleted;
        const char* logged;
    } cases[] = {
        {m_captures + "/shot.jpeg", true, "[m_DeleteCaptureFile // rm ["},
        {m_captures + "/folder", true, "Success]"},
        {m_captures + "/absent.jpeg", false, "!!!!!! FAIL - Check File Path!!"},
        {"", false, "!!!!!! FAIL - Check File Path!! []"},
        {outside, false, "not inside the capture directory"},
        {m_captures + "/../../keep.jpeg", false, "not inside the capture directory"},
        {m_captures + "/link-out.jpeg", false, "not inside the capture directory"},
        {m_captures, false, "not inside the capture directory"},
        {m_captures + "/.", false, "not inside the capture directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        veltemu::ClearRecentLog();
        EXPECT_EQ(DeleteCapture(c.path), c.deleted);
        EXPECT_TRUE(LogContains(c.logged));
        if (c.deleted) {
            // A reported deletion must have really removed the path.
            EXPECT_FALSE(fs::exists(c.path));
        }
    }
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_symlink(m_captures + "/link-out.jpeg"));
    // After all cases, the outside file, the refused link and the capture directory itself are all
    // still there.
    EXPECT_TRUE(fs::is_directory(m_captures));
}

TEST_F(VDUtilMediatorTest, ResetRemovesOnlyCapturesOrCreatesTheDirectory)
{
    for (const char* name : {"a.jpeg", "b.png", "c.jpeg"}) {
        WriteFile(m_captures + "/" + name, "x");
    }
    // Reset removes a.jpeg and c.jpeg but leaves b.png.
    Mediator()->m_resetInternalCapturePath();
    EXPECT_FALSE(fs::exists(m_captures + "/a.jpeg"));
    EXPECT_FALSE(fs::exists(m_captures + "/c.jpeg"));
    EXPECT_TRUE(fs::exists(m_captures + "/b.png"));

    // Removes the whole tmp tree, so reset has to create the nested capture directory again; the
    // mkdir log line below comes from that.
    fs::remove_all(Root() + "/tmp");
    Mediator()->m_resetInternalCapturePath();
    EXPECT_TRUE(fs::is_directory(m_captures));
    EXPECT_TRUE(LogContains("[CCSFFolderThumbAdapter mkdir():["));
}

}  // namespace
