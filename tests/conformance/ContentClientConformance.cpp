// BCAPI.h: the content-server client's process-wide objects, usable from any
// thread.
#include <BCAPI.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace veltconformance {
namespace {

TEST(ContentClient, ObjectsAreSharedAndAnswerFromAnyThread)
{
    // A second call must return the same pointer, so every thread below shares one object.
    IBCRemoteContent* remote = BCAPI::GetRemoteContentAPI();
    ASSERT_NE(remote, nullptr) << "the content-server client is not available";
    EXPECT_EQ(BCAPI::GetRemoteContentAPI(), remote) << "one object for the process";
    // Four threads each make 50 concurrent GetVersion calls on the shared object; every call must
    // succeed with a non-empty version.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([remote] {
            for (int i = 0; i < 50; ++i) {
                std::string version;
                EXPECT_TRUE(remote->GetVersion(version));
                EXPECT_FALSE(version.empty());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The operator-configuration object may be absent. Only when it exists and answers "{}" must
    // the result contain "config".
    IBCRemoteContentMSO* operatorConfig = BCAPI::GetRemoteContentMSOAPI();
    if (operatorConfig != nullptr) {
        std::string result;
        if (operatorConfig->GetConfiguration("{}", result)) {
            EXPECT_NE(result.find("config"), std::string::npos) << result;
        }
    }
}

}  // namespace
}  // namespace veltconformance
