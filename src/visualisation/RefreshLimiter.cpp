/*
 * Converts a screen rate into a repaint period and, from the time of the last refresh, says how
 * long the next repaint must wait. Callers ask WaitBefore, repaint once it returns zero, then
 * report that repaint with Refreshed.
 */
#include "visualisation/RefreshLimiter.h"

#include <cmath>

namespace {

RefreshLimiter::Clock::duration PeriodOf(double hz) {
    const std::chrono::duration<double> seconds(1.0 / hz);
    // Rounding up keeps the period at least 1/hz, so the pace never exceeds the rate.
    return std::chrono::ceil<RefreshLimiter::Clock::duration>(seconds);
}

}  // namespace

RefreshLimiter::RefreshLimiter() : period(PeriodOf(kMaxRateHz)) {}

void RefreshLimiter::SetScreenRate(double hz) {
    const bool known = std::isfinite(hz) && hz > 0.0;
    period = PeriodOf(known && hz < kMaxRateHz ? hz : kMaxRateHz);
}

RefreshLimiter::Clock::duration RefreshLimiter::WaitBefore(Clock::time_point now) const {
    // Before the first Refreshed there is nothing to pace against.
    if (!last) return Clock::duration::zero();
    const Clock::time_point allowed = *last + period;
    return now >= allowed ? Clock::duration::zero() : allowed - now;
}

void RefreshLimiter::Refreshed(Clock::time_point now) {
    last = now;
}
