/*
 * Keeps every report the engine passes to its report handler under one mutex, so the test thread
 * can read copies or block until a state has been reported a given number of times. The handler
 * appends under the lock and then wakes all waiters. WaitFor rescans the whole list on each wake,
 * so reports sent before the call count too.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "audio/CaptureEngine.h"
#include "audio/CaptureReport.h"

// Collects an engine's state reports as its capture thread sends them.
class ReportRecorder {
public:
    explicit ReportRecorder(CaptureEngine& engine) {
        engine.SetReportHandler([this](const CaptureReport& report) {
            {
                std::lock_guard<std::mutex> guard(mutex_);
                reports_.push_back(report);
            }
            // The waiters are woken after the lock is released, so a woken waiter can take it at
            // once.
            changed_.notify_all();
        });
    }

    std::vector<CaptureReport> Reports() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return reports_;
    }
    std::vector<CaptureState> States() const {
        std::vector<CaptureState> states;
        for (const CaptureReport& report : Reports()) states.push_back(report.state);
        return states;
    }
    // Waits until `state` has been reported `times` times in all; false on time-out.
    bool WaitFor(CaptureState state, int times = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> guard(mutex_);
        // Counting over the whole history lets a test wait for the nth report of a state that
        // recurs, such as Capturing after each restart.
        return changed_.wait_for(guard, timeout, [&] {
            int seen = 0;
            for (const CaptureReport& report : reports_) seen += report.state == state ? 1 : 0;
            return seen >= times;
        });
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex_);
        reports_.clear();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<CaptureReport> reports_;
};
