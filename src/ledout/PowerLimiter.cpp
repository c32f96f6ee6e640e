/*
 * Sends each frame through the power budget on its way to the strip: Apply measures it, returns it
 * unchanged when limiting is off or it fits, and otherwise scales it into the member buffer
 * `scaled`. The `limiting` flag and `lastShown` carry state between calls, giving one log line per
 * start and stop and a label refresh at most once per kLabelInterval.
 */
#include "ledout/PowerLimiter.h"

#include <cinttypes>
#include <cstdio>

#include "log/Log.h"

std::string AmpsText(std::uint64_t milliamps) {
    // Rounds to the nearest tenth: 7249 mA gives 72, "7.2 A"; 7250 mA gives 73, "7.3 A".
    const std::uint64_t tenths = (milliamps + 50) / 100;
    char text[48];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%" PRIu64 " A", tenths / 10, tenths % 10);
    return text;
}

std::string PowerLimitedText(std::uint64_t askedMilliamps, std::uint64_t allowedMilliamps) {
    return "power limited: " + AmpsText(askedMilliamps) + " asked, " + AmpsText(allowedMilliamps) +
           " allowed";
}

const Ws2812Frame& PowerLimiter::Apply(const Ws2812Frame& frame, Clock::time_point now,
                                       PowerLimitNotice& notice) {
    notice = {};
    const FrameLoad load = MeasureFrameLoad(frame);
    lastLoad = load;
    // A dark frame never counts as over, even when the idle draw alone exceeds the supply.
    const bool over = conf.enabled && load.channelSum > 0 && !FitsBudget(load, conf.budget);
    if (!over) {
        if (limiting) {
            limiting = false;
            log.Print(LogLevel::kInfo, "WS2812: power no longer limited\n");
            notice.label = PowerLimitNotice::Label::kRestore;
        }
        return frame;
    }

    // LimitFramePower needs `out` to have the frame's size.
    scaled.resize(frame.size());
    const PowerLimitResult result = LimitFramePower(frame, load, conf.budget, scaled);
    const bool started = !limiting;
    limiting = true;
    // Inside the interval the notice stays kKeep.
    if (!started && now - lastShown < kLabelInterval) return scaled;

    const std::string text = PowerLimitedText(result.askedMilliamps, conf.budget.supplyMilliamps);
    if (started) log.Print(LogLevel::kWarning, "WS2812: %s\n", text.c_str());
    notice.label = PowerLimitNotice::Label::kShow;
    notice.text = text;
    lastShown = now;
    return scaled;
}
