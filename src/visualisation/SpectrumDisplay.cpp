/*
 * Runs one spectrum tick. It divides the strip into equal bars, has the analysis turn the newest
 * samples into one linear level per band, and passes each level through the band state. It then
 * paints the bars into a frame cleared to black. The band state is fitted to the layout before any
 * Process call, because Process indexes its vectors without checks.
 */
#include "visualisation/SpectrumDisplay.h"

#include <algorithm>
#include <vector>

#include "visualisation/GradientBar.h"

BandLayout ComputeBandLayout(std::uint32_t ledCount, unsigned ledsPerBand) {
    BandLayout layout;
    // A bar is never wider than the strip. For example, 300 LEDs at 8 per band gives 37 bands, and
    // LEDs 296 to 299 stay black. A width of 0 gives no bands instead of a division by zero.
    layout.ledsPerBand = std::min<std::uint32_t>(ledsPerBand, ledCount);
    layout.bandCount = layout.ledsPerBand == 0 ? 0 : ledCount / layout.ledsPerBand;
    return layout;
}

void DrawBand(Ws2812Frame& frame, std::uint32_t first, std::uint32_t count, float value, float peak,
              bool reverse, bool peakDetect) {
    DrawGradientBar(frame, first, count, value, peak, reverse, peakDetect);
}

void SpectrumDisplay::Update(std::uint32_t ledCount, const SpectrumOptions& options,
                             const SampleReader& readSamples) {
    const BandLayout layout = ComputeBandLayout(ledCount, options.ledsPerBand);
    bands.FitBandCount(layout.bandCount);

    std::vector<float> levels(layout.bandCount, 0.0f);
    analysis.ComputeBandLevels(levels, readSamples, options.minFreqHz, options.maxFreqHz);

    // Every LED is reset each tick, so LEDs beyond the last whole bar stay black and nothing from
    // a previous, longer strip survives.
    frame.assign(ledCount, Ws2812Color{0, 0, 0});
    for (std::uint32_t band = 0; band < layout.bandCount; ++band) {
        const BandValue value = bands.Process(band, levels[band], options.bands);
        // With alternation on, bands 1, 3, 5 and so on are drawn reversed.
        const bool reverse = options.alternateDirection && band % 2 == 1;
        DrawBand(frame, band * layout.ledsPerBand, layout.ledsPerBand, value.bar, value.peak,
                 reverse, options.peakDetect);
    }
}
