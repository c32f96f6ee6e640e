#pragma once

#include <chrono>
#include <optional>

// Paces the repaints of a picture that may change far more often than anyone can see: at most
// one refresh per period, the period being that of the screen's refresh rate or of kMaxRateHz,
// whichever is longer. Time comes in as arguments, so the pacing runs without a clock.
class RefreshLimiter {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr double kMaxRateHz = 30.0;

    RefreshLimiter();

    // A rate that is unknown (0, negative or not a number) counts as kMaxRateHz.
    void SetScreenRate(double hz);
    Clock::duration Period() const { return period; }

    // How long a refresh wanted at `now` has to wait; zero when it may happen at once.
    Clock::duration WaitBefore(Clock::time_point now) const;
    // Notes a refresh done at `now`; the next one may follow one period later.
    void Refreshed(Clock::time_point now);

private:
    Clock::duration period;
    std::optional<Clock::time_point> last;
};
