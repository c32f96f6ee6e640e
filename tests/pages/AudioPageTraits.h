/*
 * Gathers, for each of the two audio pages, its tab caption, its button texts, its settings
 * section and the calls that start it, reapply its settings, fetch its current frame and describe
 * its preview layout. One typed test body can then drive either page through TypeParam. AudioPages
 * hands the two trait structs to TYPED_TEST_SUITE, and AudioPageNames turns each one into the
 * suffix shown in test names. The structs hold no state; everything is static.
 */
#pragma once

#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "pages/AudioVisualisationPage.h"
#include "pages/SpectrumAnalyzerPage.h"
#include "settings/Settings.h"
#include "visualisation/PreviewGeometry.h"

// What differs between the two audio pages, for tests that hold for both.
struct VuMeterPage {
    using Page = AudioVisualisationPage;
    static constexpr const char* kCaption = "Audio VU meter";
    static constexpr const char* kStart = "Start VU meter";
    static constexpr const char* kStop = "Stop VU meter";
    static AudioVisualisationConf& Conf(Settings& settings) { return settings.audioVisualisation; }
    static void Start(Page* page) { page->StartMeter(); }
    static void ApplySettings(Page* page) { page->ApplyMeterSettings(); }
    static const Ws2812Frame& Frame(const Page* page) { return page->Meter().Frame(); }
    static PreviewLayout Layout(Settings&, std::uint32_t leds) {
        return {PreviewLayout::Kind::kMeter, leds};
    }
};

struct SpectrumPage {
    using Page = SpectrumAnalyzerPage;
    static constexpr const char* kCaption = "Audio Spectrum Analyzer";
    static constexpr const char* kStart = "Start analyzer";
    static constexpr const char* kStop = "Stop analyzer";
    static SpectrumAnalyzerConf& Conf(Settings& settings) { return settings.spectrumAnalyzer; }
    static void Start(Page* page) { page->StartAnalyzer(); }
    static void ApplySettings(Page* page) { page->ApplySpectrumSettings(); }
    static const Ws2812Frame& Frame(const Page* page) { return page->Display().Frame(); }
    // The spectrum layout reads ledsPerBand and alternateDirection from the settings at call time,
    // so a test must set them before asking for the layout it compares against. The meter layout
    // needs only the LED count, so it ignores the settings.
    static PreviewLayout Layout(Settings& settings, std::uint32_t leds) {
        return {PreviewLayout::Kind::kSpectrum, leds, Conf(settings).ledsPerBand,
                Conf(settings).alternateDirection};
    }
};

// Both pages, for typed tests, named in the test names.
using AudioPages = testing::Types<VuMeterPage, SpectrumPage>;
class AudioPageNames {
public:
    template <typename T>
    static std::string GetName(int) {
        // Any type other than VuMeterPage is named Spectrum. The int is the type's index in the
        // list and is not used.
        return std::is_same_v<T, VuMeterPage> ? "VuMeter" : "Spectrum";
    }
};
