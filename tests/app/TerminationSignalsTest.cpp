#include <csignal>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/TerminationSignals.h"

class TerminationSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignalTest, SignalArrivesOnTheEventLoop) {
    const int signalNumber = GetParam();
    {
        TerminationSignalWatcher watcher;
        ASSERT_TRUE(watcher.IsInstalled());
        QSignalSpy spy(&watcher, &TerminationSignalWatcher::terminationRequested);
        ASSERT_EQ(raise(signalNumber), 0);
        // The handler only wrote to the pipe; the watcher reports it from the event loop.
        EXPECT_EQ(spy.count(), 0);
        ASSERT_TRUE(spy.wait(5000));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.front().front().toInt(), signalNumber);
    }
    // Gone with the watcher: the default action is back.
    struct sigaction current {};
    ASSERT_EQ(sigaction(signalNumber, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });
