#include <csignal>
#include <iterator>

#include <QCoreApplication>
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

// Once the program ends, a signal neither reaches the event loop nor kills the process, also
// after the watcher is gone (the teardown that follows the event loop).
TEST(TerminationSignalIgnoreTest, SignalsAreIgnoredFromNowOnAlsoAfterTheWatcherIsGone) {
    const int signalNumbers[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction before[std::size(signalNumbers)];
    for (std::size_t i = 0; i < std::size(signalNumbers); ++i) {
        ASSERT_EQ(sigaction(signalNumbers[i], nullptr, &before[i]), 0);
    }
    {
        TerminationSignalWatcher watcher;
        ASSERT_TRUE(watcher.IsInstalled());
        QSignalSpy spy(&watcher, &TerminationSignalWatcher::terminationRequested);
        watcher.IgnoreFromNowOn();
        for (const int signalNumber : signalNumbers) ASSERT_EQ(raise(signalNumber), 0);
        // raise() runs a handler before it returns: a signal that got through would be on the
        // pipe by now, and one pass of the event loop would report it.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0);
    }
    for (const int signalNumber : signalNumbers) {
        struct sigaction current {};
        ASSERT_EQ(sigaction(signalNumber, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_IGN) << sigabbrev_np(signalNumber);
        EXPECT_EQ(raise(signalNumber), 0);  // still alive afterwards
    }
    for (std::size_t i = 0; i < std::size(signalNumbers); ++i) {
        ASSERT_EQ(sigaction(signalNumbers[i], &before[i], nullptr), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });
