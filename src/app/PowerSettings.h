#pragma once

#include <optional>
#include <string>

#include "ledout/PowerLimit.h"
#include "ledout/PowerLimiter.h"
#include "settings/Settings.h"

// The power keys of the "ws2812" group as the limiter takes them.
PowerLimitConf PowerLimitConfOf(const Settings::WS2812& ws2812);

// What the settings dialog says about the last frame written, under `budget`:
// "Last frame: 18.3 A estimated for 300 LEDs, over the 4.0 A supply".
std::string PowerEstimateText(const std::optional<FrameLoad>& lastLoad, const PowerBudget& budget);
