/*
 * Checks two guard types: ScopedBool raises a flag for as long as it lives, and ScopedLock
 * serialises threads on both a Mutex and a constinit StaticMutex, through one shared counting
 * template.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/Mutex.h"
#include "common/ScopedBool.h"
#include "common/StaticMutex.h"

namespace {

TEST(ScopedBool, RaisesTheFlagForItsScope) {
    bool settingControls = false;
    {
        ScopedBool guard(settingControls);
        EXPECT_TRUE(settingControls);
    }
    EXPECT_FALSE(settingControls);
}

// Four threads each add 20000 under the lock, so the total of 80000 is reached only if no
// increment on the shared counter is lost to a race.
template <typename LockType>
void CountWithThreads(LockType& lock) {
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                ScopedLock<LockType> guard(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 80000);
}

TEST(ScopedLock, SerialisesThreadsOnAMutex) {
    Mutex lock;
    CountWithThreads(lock);
}

// constinit requires constant initialisation, so the mutex is ready before any dynamic
// initialisation in the process runs.
constinit StaticMutex processWideLock;

TEST(ScopedLock, SerialisesThreadsOnAStaticMutex) {
    CountWithThreads(processWideLock);
}

}  // namespace
