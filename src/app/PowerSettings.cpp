/*
 * Converts the "ws2812" power settings into the limiter's configuration, and words the settings
 * dialog's estimate of the last frame's current against a budget.
 */
#include "app/PowerSettings.h"

PowerLimitConf PowerLimitConfOf(const Settings::WS2812& ws2812) {
    PowerLimitConf conf;
    conf.enabled = ws2812.powerLimitEnabled;
    conf.budget.supplyMilliamps = ws2812.supplyMilliamps;
    conf.budget.milliampsPerChannel = ws2812.milliampsPerChannel;
    conf.budget.idleMilliampsPerLed = ws2812.idleMilliampsPerLed;
    return conf;
}

std::string PowerEstimateText(const std::optional<FrameLoad>& lastLoad, const PowerBudget& budget) {
    // Before any frame has been written there is no load, so a fixed text is returned instead of
    // an estimate.
    if (!lastLoad) return "Last frame: none written yet";
    return "Last frame: " + AmpsText(EstimateMilliamps(*lastLoad, budget)) + " estimated for " +
           std::to_string(lastLoad->ledCount) + (lastLoad->ledCount == 1 ? " LED, " : " LEDs, ") +
           (FitsBudget(*lastLoad, budget) ? "within the " : "over the ") +
           AmpsText(budget.supplyMilliamps) + " supply";
}
