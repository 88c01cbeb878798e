/*
 * Checks CVELTSingleton's first use: sixteen threads released together must all get one instance
 * from a constructor that ran once. A constructor that throws must leave no instance behind, so a
 * later GetInstance can still build one. A global atomic counts constructions. Each test type
 * befriends its CVELTSingleton base so that GetInstance can reach the private constructor.
 */
#include <gtest/gtest.h>

#include <VELTSingleton.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Atomic because sixteen threads may reach the constructor at once; the first test expects exactly
// 1 at the end.
std::atomic<int> g_constructed{0};

class CountedSingleton : public CVELTSingleton<CountedSingleton> {
    friend class CVELTSingleton<CountedSingleton>;

public:
    virtual ~CountedSingleton() = default;

private:
    CountedSingleton()
    {
        // Widen the window in which a second creator could slip in.
        std::this_thread::yield();
        ++g_constructed;
    }
};

TEST(Singleton, ConcurrentFirstUseCreatesOneInstance)
{
    constexpr int kThreads = 16;
    // ready counts started threads and go releases them all at once, so their GetInstance calls
    // overlap instead of running one after another.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<CountedSingleton*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go) {
                std::this_thread::yield();
            }
            seen[i] = CountedSingleton::GetInstance();
        });
    }
    // Only when all 16 threads are spinning does go turn true, so no thread reaches GetInstance
    // early and makes the instance uncontested.
    while (ready < kThreads) {
        std::this_thread::yield();
    }
    go = true;
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(g_constructed.load(), 1);
    for (CountedSingleton* p : seen) {
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(p, seen[0]);
    }
    // A call after every thread has joined must return the same pointer and construct nothing new.
    EXPECT_EQ(CountedSingleton::GetInstance(), seen[0]);
    EXPECT_EQ(g_constructed.load(), 1);
}

class ThrowingSingleton : public CVELTSingleton<ThrowingSingleton> {
    friend class CVELTSingleton<ThrowingSingleton>;

public:
    virtual ~ThrowingSingleton() = default;
    static bool s_bFail;

private:
    ThrowingSingleton()
    {
        if (s_bFail) {
            throw std::bad_alloc();
        }
    }
};
// Starts true so the first GetInstance throws; the test clears it before retrying, so the flag
// only takes effect once per process.
bool ThrowingSingleton::s_bFail = true;

TEST(Singleton, FailedCreationLeavesNoInstanceAndCanBeRetried)
{
    EXPECT_THROW(ThrowingSingleton::GetInstance(), std::bad_alloc);
    ThrowingSingleton::s_bFail = false;
    ThrowingSingleton* p = ThrowingSingleton::GetInstance();
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(ThrowingSingleton::GetInstance(), p);
}

}  // namespace
