#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/Ws2812Color.h"
#include "ledout/PowerLimit.h"

class Logger;

struct PowerLimitConf {
    bool enabled = false;
    PowerBudget budget;
};

// What the port label should do after a frame went through the limiter.
struct PowerLimitNotice {
    enum class Label {
        kKeep,     // leave it as it is
        kShow,     // show `text`
        kRestore,  // limiting is over: show the port's own state again
    };
    Label label = Label::kKeep;
    std::string text;
};

// "power limited: 7.2 A asked, 4.0 A allowed"
std::string PowerLimitedText(std::uint64_t askedMilliamps, std::uint64_t allowedMilliamps);
// "7.2 A": milliamps to the nearest tenth of an ampere.
std::string AmpsText(std::uint64_t milliamps);

// Keeps every frame within the supply's budget on its way to the strip and tells when it had
// to cut: one log line when limiting starts and one when it stops, and a label text at most
// once a second in between, so that a page writing every 15 ms does not flood the window.
class PowerLimiter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kLabelInterval = std::chrono::seconds(1);

    explicit PowerLimiter(Logger& log) : log(log) {}

    void SetConf(const PowerLimitConf& newConf) { conf = newConf; }
    const PowerLimitConf& Conf() const { return conf; }

    // The frame to send for `frame`: `frame` itself while limiting is off or it fits the
    // budget, otherwise a scaled copy that stays valid until the next call.
    const Ws2812Frame& Apply(const Ws2812Frame& frame, Clock::time_point now,
                             PowerLimitNotice& notice);

    // The load of the last frame handed in, before any scaling; none before the first.
    const std::optional<FrameLoad>& LastLoad() const { return lastLoad; }
    bool Limiting() const { return limiting; }

private:
    Logger& log;
    PowerLimitConf conf;
    std::optional<FrameLoad> lastLoad;
    bool limiting = false;
    Clock::time_point lastShown;
    Ws2812Frame scaled;
};
