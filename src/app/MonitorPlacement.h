#pragma once

#include <optional>
#include <vector>

#include <QPoint>
#include <QRect>

// Whether `monitor` holds a window whose frame starts at (left, top) and is `width` wide: the
// window may stick out up to 30 pixels left or right and start up to 5 pixels above or 30
// pixels below the monitor's area, enough to grab its title bar.
bool MonitorHoldsWindow(int left, int top, int width, const QRect& monitor);

// Where to move a window that no monitor holds: 50 pixels right of and below the first
// monitor's corner. Nothing when a monitor holds it or there are no monitors.
std::optional<QPoint> PlaceOnFirstMonitorIfLost(int left, int top, int width,
                                                const std::vector<QRect>& monitors);
