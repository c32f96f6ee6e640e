/*
 * Tests whether a stored window position still reaches some monitor, and picks a corner on the
 * first monitor when none does.
 */
#include "app/MonitorPlacement.h"

#include <cstdint>

bool MonitorHoldsWindow(int left, int top, int width, const QRect& monitor) {
    // 64-bit sums: a stored position near the int limits must not overflow.
    const std::int64_t l = left;
    const std::int64_t t = top;
    const std::int64_t w = width;
    const std::int64_t ml = monitor.left();
    const std::int64_t mt = monitor.top();
    const std::int64_t mw = monitor.width();
    const std::int64_t mh = monitor.height();
    // Only the window's top edge counts, not its height: for a 1920x1080 monitor at (0, 0), top =
    // -5 holds (0 >= 0) and top = -6 does not; left = -830 with width 800 holds (0 >= 0).
    return l + w + 30 >= ml && ml + mw >= l - 30 && t + 5 >= mt && mt + mh >= t - 30;
}

std::optional<QPoint> PlaceOnFirstMonitorIfLost(int left, int top, int width,
                                                const std::vector<QRect>& monitors) {
    for (const QRect& monitor : monitors) {
        if (MonitorHoldsWindow(left, top, width, monitor)) return std::nullopt;
    }
    // With no monitors the loop above does nothing, and this returns nothing instead of calling
    // front() on an empty vector.
    if (monitors.empty()) return std::nullopt;
    return monitors.front().topLeft() + QPoint(50, 50);
}
