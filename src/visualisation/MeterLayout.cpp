/*
 * Places the VU bars on the whole frame, one for the mixed channels or one per channel on the two
 * halves. Each bar is drawn by DrawGradientBar, with the reverse flag for each half picked from
 * the stereo direction.
 */
#include "visualisation/MeterLayout.h"

#include "visualisation/GradientBar.h"

void DrawMeterSegment(Ws2812Frame& frame, std::uint32_t first, std::uint32_t count, float value,
                      float peak, bool reverse, bool peakDetect) {
    DrawGradientBar(frame, first, count, value, peak, reverse, peakDetect);
}

void LayoutMeterBars(Ws2812Frame& frame, float left, float right, float peakLeft, float peakRight,
                     const MeterLayoutOptions& options) {
    const auto count = static_cast<std::uint32_t>(frame.size());
    if (options.stereoSeparate) {
        // An odd count gives the extra LED to the right half: 9 LEDs split as 4 and 5.
        const std::uint32_t half = count / 2;
        const auto direction = static_cast<StereoDirection>(options.stereoDirection);
        DrawMeterSegment(frame, 0, half, left, peakLeft,
                         direction == StereoDirection::kOutwardFromCenter, options.peakDetect);
        DrawMeterSegment(frame, half, count - half, right, peakRight,
                         direction == StereoDirection::kInwardToCenter, options.peakDetect);
    } else {
        DrawMeterSegment(frame, 0, count, (left + right) * 0.5f, (peakLeft + peakRight) * 0.5f,
                         false, options.peakDetect);
    }
}
