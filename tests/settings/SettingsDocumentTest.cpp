// The settings document: defaults, the checks applied while reading it, files a user may have
// broken by hand, and the layout of the written document.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "settings/JsonFile.h"
#include "settings/Settings.h"

namespace {

// Pins every default field; later tests build their expected values from a default Settings and
// change only what a document should alter, so a changed default shows up here first.
TEST(SettingsDefaultsTest, EveryRecordStartsWithItsDefaults) {
    const Settings s;
    EXPECT_EQ(s.frmMain.positionX, 30);
    EXPECT_EQ(s.frmMain.positionY, 30);
    EXPECT_EQ(s.frmMain.height, 400);
    EXPECT_EQ(s.frmMain.width, 600);
    EXPECT_FALSE(s.frmMain.maximized);
    EXPECT_FALSE(s.frmMain.alwaysOnTop);
    EXPECT_EQ(s.frmMain.activeTabIndex, 0);
    EXPECT_FALSE(s.frmMain.startMinimizedToTray);
    EXPECT_FALSE(s.frmMain.autostart);

    EXPECT_FALSE(s.logging.logToFile);
    EXPECT_FALSE(s.logging.flush);
    EXPECT_EQ(s.logging.maxFileSize, 10485760);
    EXPECT_TRUE(s.logging.timestamps);
    EXPECT_EQ(s.logging.logRotate, 1u);
    EXPECT_EQ(s.logging.maxUiLogLines, 5000u);
    EXPECT_EQ(s.logging.consoleFont.name, "Courier New");
    EXPECT_EQ(s.logging.consoleFont.size, 8);
    EXPECT_EQ(s.logging.consoleFont.style, 0u);
    EXPECT_EQ(s.logging.windowWidth, 630u);
    EXPECT_EQ(s.logging.windowHeight, 400u);
    EXPECT_FALSE(s.logging.showWindowAtStartup);
    // A bare FontConf names "Tahoma", so the console font's "Courier New" above comes from the
    // logging record's own initialiser and not from FontConf.
    EXPECT_EQ(FontConf().name, "Tahoma");

    EXPECT_EQ(s.serialPort.name, kDefaultSerialPortName);
    EXPECT_EQ(s.serialPort.baud, 2000000);
    EXPECT_EQ(s.serialPort.parity, "N");
    EXPECT_EQ(s.serialPort.data_bit, 7);
    EXPECT_EQ(s.serialPort.stop_bit, 1);
    EXPECT_TRUE(s.serialPort.openAtStartup);
    EXPECT_TRUE(s.serialPort.autoReinit);

    EXPECT_EQ(s.ws2812.ledCount, 8u);
    EXPECT_TRUE(s.ws2812.manualControl.empty());
    EXPECT_TRUE(s.ws2812.manualControlApplyImmediately);
    EXPECT_TRUE(s.ws2812.turnOffOnClose);
    EXPECT_FALSE(s.ws2812.powerLimitEnabled);
    EXPECT_EQ(s.ws2812.supplyMilliamps, 2000u);
    EXPECT_EQ(s.ws2812.milliampsPerChannel, 20u);
    EXPECT_EQ(s.ws2812.idleMilliampsPerLed, 1u);

    // The two audio groups share most field names but differ in gain (1.5 against 2.0), meter
    // floor (-40 against -50) and smoothing (0 against 30).
    const AudioVisualisationConf& v = s.audioVisualisation;
    EXPECT_EQ(v.gain, 1.5f);
    EXPECT_FALSE(v.stereoSeparate);
    EXPECT_EQ(v.stereoDirection, 0u);
    EXPECT_FALSE(v.autoStart);
    EXPECT_EQ(v.maxBrightness, 20u);
    EXPECT_EQ(v.updateIntervalMs, 25u);
    EXPECT_EQ(v.meterFloorDb, -40);
    EXPECT_TRUE(v.peakDetect);
    EXPECT_EQ(v.smoothingPct, 0u);
    EXPECT_EQ(v.audioDeviceId, "");
    EXPECT_FALSE(v.audioInput);

    const SpectrumAnalyzerConf& a = s.spectrumAnalyzer;
    EXPECT_EQ(a.gain, 2.0f);
    EXPECT_FALSE(a.autoStart);
    EXPECT_EQ(a.maxBrightness, 20u);
    EXPECT_EQ(a.updateIntervalMs, 25u);
    EXPECT_EQ(a.meterFloorDb, -50);
    EXPECT_TRUE(a.peakDetect);
    EXPECT_EQ(a.smoothingPct, 30u);
    EXPECT_EQ(a.ledsPerBand, 8u);
    EXPECT_EQ(a.minFreqHz, 40u);
    EXPECT_EQ(a.maxFreqHz, 16000u);
    EXPECT_FALSE(a.alternateDirection);
    EXPECT_EQ(a.audioDeviceId, "");
    EXPECT_FALSE(a.audioInput);
}

// No screen is passed here, unlike the round trip below that passes kFullHdScreen, so nothing
// limits the size; 2147483647 is the largest int and comes back unchanged.
TEST(SettingsRangeTest, WithoutAScreenTheWindowSizeHasNoUpperBound) {
    const Settings s = SettingsFromText(R"({"frmMain": {"width": 100000, "height": 2147483647}})");
    EXPECT_EQ(s.frmMain.width, 100000);
    EXPECT_EQ(s.frmMain.height, 2147483647);
}

// 1024 is the largest count kept; anything above it, negative, or too large for the field falls
// back to the default 8, not to 1024, while 0 is accepted and 12.7 is cut to 12.
TEST(SettingsLedCountTest, AboveMaximumBecomesEightNotTheMaximum) {
    const struct {
        const char* value;
        unsigned expected;
    } cases[] = {{"1024", 1024}, {"1025", 8},  {"0", 0},    {"4294967295", 8},
                 {"-1", 8},      {"1e300", 8}, {"12.7", 12}};
    for (const auto& c : cases) {
        const Settings s =
            SettingsFromText(std::string(R"({"ws2812": {"ledCount": )") + c.value + "}}");
        EXPECT_EQ(s.ws2812.ledCount, c.expected) << c.value;
        // After reading, the manual colour list is always sized to the LED count, so it tracks
        // even the cases that fell back to 8 or were set to 0.
        EXPECT_EQ(s.ws2812.manualControl.size(), c.expected) << c.value;
    }
}

// Padding uses default-constructed Ws2812Color values, which compare equal to all-zero entries.
TEST(SettingsManualControlTest, ShorterListIsPaddedWithBlackLongerListIsCut) {
    const std::string three =
        R"([{"r": 1, "g": 2, "b": 3}, {"r": 4, "g": 5, "b": 6}, {"r": 7, "g": 8, "b": 9}])";
    Settings s = SettingsFromText(R"({"ws2812": {"ledCount": 5, "manualControl": )" + three + "}}");
    const std::vector<Ws2812Color> padded = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}, {}};
    EXPECT_EQ(s.ws2812.manualControl, padded);

    // Ten entries whose red channel is the index 0 to 9, so the cut can be checked by position.
    std::string ten = "[";
    for (int i = 0; i < 10; ++i) {
        ten +=
            (i ? ", " : "") + std::string(R"({"r": )") + std::to_string(i) + R"(, "g": 0, "b": 0})";
    }
    ten += "]";
    s = SettingsFromText(R"({"ws2812": {"ledCount": 5, "manualControl": )" + ten + "}}");
    // Only the first five entries survive, in their order, because the list is sized to ledCount
    // 5.
    ASSERT_EQ(s.ws2812.manualControl.size(), 5u);
    for (std::uint8_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s.ws2812.manualControl[i], (Ws2812Color{i, 0, 0}));
    }
    // The written document uses the cut list, so the surplus entries are not carried back to disk.
    Json::Value written;
    s.ToJson(written);
    EXPECT_EQ(written["ws2812"]["manualControl"].size(), 5u);
}

// Three documents with no usable list: the key is missing, is an object, or is a number.
TEST(SettingsManualControlTest, SequenceFollowsLedCountEvenWithoutAList) {
    for (const char* list : {"", R"(, "manualControl": {"r": 9})", R"(, "manualControl": 5)"}) {
        Json::Value root;
        ASSERT_EQ(ParseJsonText(std::string(R"({"ws2812": {"ledCount": 4)") + list + "}}", root),
                  kLoadOk);
        // FromJson reads into an object that already holds two colours; they are kept and padded
        // to the count of 4, so reading merges into the current values rather than starting from
        // defaults.
        Settings s;
        s.ws2812.manualControl = {{9, 9, 9}, {8, 8, 8}};
        s.FromJson(root);
        const std::vector<Ws2812Color> expected = {{9, 9, 9}, {8, 8, 8}, {}, {}};
        EXPECT_EQ(s.ws2812.manualControl, expected) << list;
    }
}

// A channel keeps its value modulo 256: 256 becomes 0, 300 becomes 44 (300 - 256) and 4294967295
// becomes 255. Fractions are cut (1.9 gives 1), true counts as 1, and null, negatives, texts,
// arrays and 1e20, which does not fit an unsigned value, all give 0.
TEST(SettingsManualControlTest, ChannelsKeepTheirLowEightBitsAndBadOnesCountAsZero) {
    const struct {
        const char* value;
        std::uint8_t expected;
    } cases[] = {{"0", 0},   {"255", 255}, {"256", 0},  {"300", 44}, {"4294967295", 255},
                 {"1.9", 1}, {"true", 1},  {"null", 0}, {"-1", 0},   {"\"7\"", 0},
                 {"[7]", 0}, {"1e20", 0}};
    for (const auto& c : cases) {
        std::string text = R"({"ws2812": {"ledCount": 1, "manualControl": [{"r": )";
        text += c.value;
        text += R"(, "g": 5, "b": 6}]}})";
        const Settings s = SettingsFromText(text);
        ASSERT_EQ(s.ws2812.manualControl.size(), 1u);
        // Only r varies; g and b are the same in every case, so any error in r cannot come from
        // its neighbours.
        EXPECT_EQ(s.ws2812.manualControl[0], (Ws2812Color{c.expected, 5, 6})) << c.value;
    }
}

// Non-object entries become black; inside an object, a missing channel or one holding an object or
// array reads as 0, so {"g": 7} gives (0, 7, 0).
TEST(SettingsManualControlTest, EntriesThatAreNotObjectsAreBlack) {
    const Settings s = SettingsFromText(
        R"({"ws2812": {"ledCount": 7, "manualControl": [1, "x", null, [255, 255, 255],
            {"g": 7}, {"r": {"r": 1}, "g": [], "b": 3}, true]}})");
    const std::vector<Ws2812Color> expected = {{}, {}, {}, {}, {0, 7, 0}, {0, 0, 3}, {}};
    EXPECT_EQ(s.ws2812.manualControl, expected);
}

// Gains are clamped to 0.1 to 5, with null reading as 0 and true as 1, both then checked; values
// that cannot become a finite float, such as 1e300 or NaN, keep the group's default instead.
TEST(SettingsGainTest, GainIsLimitedToTheTenthToFive) {
    constexpr float kDefault = -1.0f;  // the group's default gain: 1.5 or 2.0
    const struct {
        const char* value;
        float expected;
    } cases[] = {
        {"0.05", 0.1f},         {"7", 5.0f},          {"0.1", 0.1f},     {"5.0", 5.0f},
        {"2.25", 2.25f},        {"-1", 0.1f},         {"0", 0.1f},       {"null", 0.1f},
        {"true", 1.0f},         {"1e30", 5.0f},       {"-1e30", 0.1f},   {"5.0000001", 5.0f},
        {"1e300", kDefault},    {"-1e300", kDefault}, {"NaN", kDefault}, {"Infinity", kDefault},
        {"-Infinity", kDefault}};
    for (const auto& c : cases) {
        // Each case is run against both groups, since they share the rule but not the default.
        for (const char* group : {"audioVisualisation", "spectrumAnalyzer"}) {
            const Settings s =
                SettingsFromText(std::string("{\"") + group + "\": {\"gain\": " + c.value + "}}");
            const bool spectrum = std::string(group) == "spectrumAnalyzer";
            const float gain = spectrum ? s.spectrumAnalyzer.gain : s.audioVisualisation.gain;
            // The sentinel is replaced by the group's own default: 2.0 for the spectrum analyser,
            // 1.5 for the visualisation.
            const float expected = c.expected != kDefault ? c.expected : spectrum ? 2.0f : 1.5f;
            EXPECT_EQ(gain, expected) << group << " " << c.value;
        }
    }
    // A gain that does not convert keeps the previous value, which is then checked as well.
    EXPECT_EQ(
        SettingsFromText(R"({"audioVisualisation": {"gain": "loud"}})").audioVisualisation.gain,
        1.5f);
}

// Each frequency is first checked on its own (20 and 20000 pass, 10, 30000 and 20001 do not);
// then, if the minimum is not below the maximum, both return to 40 and 16000. For "10" and "30":
// 10 is dropped so the minimum stays 40, 30 is kept, and 40 >= 30 resets the pair.
TEST(SettingsFrequencyTest, PairOutOfOrderFallsBackToDefaults) {
    const struct {
        const char* minimum;
        const char* maximum;
        unsigned expectedMin;
        unsigned expectedMax;
    } cases[] = {
        {"5000", "5000", 40, 16000},   {"10", "30", 40, 16000},    {"100", "200", 100, 200},
        {"20", "20000", 20, 20000},    {"20000", "20", 40, 16000}, {"30000", "100", 40, 100},
        {"19999", "20001", 40, 16000},  // 19999 kept, 20001 ignored: 19999/16000 out of order
    };
    // An equal pair such as 5000/5000 also counts as out of order.
    for (const auto& c : cases) {
        const std::string text = std::string(R"({"spectrumAnalyzer": {"minFreqHz": )") + c.minimum +
                                 R"(, "maxFreqHz": )" + c.maximum + "}}";
        const Settings s = SettingsFromText(text);
        EXPECT_EQ(s.spectrumAnalyzer.minFreqHz, c.expectedMin) << text;
        EXPECT_EQ(s.spectrumAnalyzer.maxFreqHz, c.expectedMax) << text;
    }
}

// A consoleFont object sets every style bit from its own keys, so bits it does not name are
// cleared; the name and size, when missing, keep their previous values.
TEST(SettingsFontTest, ConsoleFontObjectClearsTheStyleMissingOneKeepsIt) {
    Json::Value root;
    ASSERT_EQ(ParseJsonText(R"({"logging": {"consoleFont": {"name": "Mono"}}})", root), kLoadOk);
    Settings s;
    s.logging.consoleFont.style = FontConf::kBold | FontConf::kItalic;
    s.FromJson(root);
    EXPECT_EQ(s.logging.consoleFont.name, "Mono");
    EXPECT_EQ(s.logging.consoleFont.size, 8);
    EXPECT_EQ(s.logging.consoleFont.style, 0u);

    // Without a consoleFont key the style set just before reading stays as it was.
    ASSERT_EQ(ParseJsonText(R"({"logging": {"flush": true}})", root), kLoadOk);
    s.logging.consoleFont.style = FontConf::kItalic;
    s.FromJson(root);
    EXPECT_EQ(s.logging.consoleFont.style, unsigned{FontConf::kItalic});

    // Style flags convert loosely: 1 and the non-empty text "yes" read as true, false as false.
    ASSERT_EQ(ParseJsonText(R"({"logging": {"consoleFont": {"bold": 1, "italic": false,
                                "underline": "yes"}}})",
                            root),
              kLoadOk);
    s.FromJson(root);
    EXPECT_EQ(s.logging.consoleFont.style, unsigned{FontConf::kBold | FontConf::kUnderline});
    // The name still holds "Mono" from the first read, since this font object has no name.
    EXPECT_EQ(s.logging.consoleFont.name, "Mono");
}

// A group, the root or a key holding the wrong JSON type: the reader keeps the defaults of what
// it cannot use and still reads the rest.
TEST(SettingsHostileDocumentTest, GroupsThatAreNotObjectsKeepTheirDefaults) {
    // Every kind of non-object value, including an empty array, is tried for all six groups at
    // once.
    const char* const groupValues[] = {"12", "\"text\"", "[1, 2]", "null", "true", "[]"};
    for (const char* value : groupValues) {
        const std::string text = std::string(R"({"frmMain": )") + value + R"(, "logging": )" +
                                 value + R"(, "serialPort": )" + value + R"(, "ws2812": )" + value +
                                 R"(, "audioVisualisation": )" + value +
                                 R"(, "spectrumAnalyzer": )" + value + "}";
        Settings expected;
        // A fresh Settings has an empty colour list, while reading always sizes it to the LED
        // count, so the expectation is grown to 8 black entries.
        expected.ws2812.manualControl.resize(8);
        ExpectSameSettings(SettingsFromText(text), expected);
    }
    // One broken group does not stop the others.
    const Settings s = SettingsFromText(
        R"({"logging": "verbose", "serialPort": {"baud": 9600}, "frmMain": [{"width": 800}]})");
    EXPECT_EQ(s.logging.maxUiLogLines, 5000u);
    EXPECT_EQ(s.serialPort.baud, 9600);
    EXPECT_EQ(s.frmMain.width, 600);
}

// Any root that is not an object, even an array holding a valid group, gives the defaults.
TEST(SettingsHostileDocumentTest, RootThatIsNotAnObjectGivesDefaults) {
    for (const char* text :
         {"[]", "[{\"frmMain\": {\"width\": 800}}]", "5", "\"x\"", "null", "false", "-1e300"}) {
        Settings expected;
        expected.ws2812.manualControl.resize(8);
        ExpectSameSettings(SettingsFromText(text), expected);
    }
}

// The default document with every value replaced by `leaf`.
std::string DocumentWithEveryValue(const std::string& leaf) {
    // The keys come from writing a default Settings, so the document covers every key the program
    // writes, the font object and the colour list included.
    Json::Value root;
    Settings().ToJson(root);
    std::string text = "{";
    for (const auto& group : root.getMemberNames()) {
        // The text starts as "{", so a length above one means a group has already been added and
        // needs a separating comma.
        text += (text.size() > 1 ? ", \"" : "\"") + group + "\": {";
        bool first = true;
        for (const auto& key : root[group].getMemberNames()) {
            text += (first ? "\"" : ", \"") + key + "\": " + leaf;
            first = false;
        }
        text += "}";
    }
    return text + "}";
}

TEST(SettingsHostileDocumentTest, ValuesOfTheWrongTypeKeepTheirFieldsAndTheRestIsRead) {
    Settings defaults;
    defaults.ws2812.manualControl.resize(8);

    // An empty array converts to nothing but a false flag.
    Settings expected = defaults;
    expected.frmMain.maximized = expected.frmMain.alwaysOnTop = false;
    expected.logging.timestamps = false;
    expected.serialPort.openAtStartup = expected.serialPort.autoReinit = false;
    // Reading resizes it to ledCount 8, so the cleared list comes back as eight black entries.
    expected.ws2812.manualControl.clear();  // an array: read as an empty list
    expected.ws2812.manualControl.resize(8);
    expected.ws2812.manualControlApplyImmediately = expected.ws2812.turnOffOnClose = false;
    expected.audioVisualisation.peakDetect = expected.spectrumAnalyzer.peakDetect = false;
    ExpectSameSettings(SettingsFromText(DocumentWithEveryValue("[]")), expected);

    // A non-empty text: texts take it, flags read true, numbers keep their defaults, and the
    // font object (a text here) keeps its defaults.
    expected = defaults;
    expected.frmMain.maximized = expected.frmMain.alwaysOnTop = true;
    expected.frmMain.startMinimizedToTray = expected.frmMain.autostart = true;
    expected.logging.logToFile = expected.logging.flush = true;
    expected.logging.showWindowAtStartup = true;
    // The port name and parity are both texts, so both take the leaf.
    expected.serialPort.name = expected.serialPort.parity = "odd";
    // The colour list is a text here, not an array, so the empty list is kept and then padded to
    // eight.
    expected.ws2812.manualControl.assign(8, {});
    expected.audioVisualisation.stereoSeparate = expected.audioVisualisation.autoStart = true;
    expected.audioVisualisation.audioInput = true;
    expected.audioVisualisation.audioDeviceId = "odd";
    expected.spectrumAnalyzer.autoStart = expected.spectrumAnalyzer.alternateDirection = true;
    expected.spectrumAnalyzer.audioInput = true;
    expected.spectrumAnalyzer.audioDeviceId = "odd";
    ExpectSameSettings(SettingsFromText(DocumentWithEveryValue("\"odd\"")), expected);

    // Objects nested deep inside any key are read as a non-empty object and ignored otherwise.
    std::string deep;
    // 400 levels of alternating objects and arrays; the parse must succeed at this depth for the
    // test to reach the settings.
    for (int i = 0; i < 400; ++i) deep += R"({"a": [)";
    deep += "1";
    for (int i = 0; i < 400; ++i) deep += "]}";
    const Settings s = SettingsFromText(DocumentWithEveryValue(deep));
    EXPECT_EQ(s.frmMain.width, 600);
    // A non-empty object reads as a true flag, while numbers such as the width keep their
    // defaults.
    EXPECT_TRUE(s.frmMain.maximized);
    EXPECT_EQ(s.ws2812.manualControl, std::vector<Ws2812Color>(8));
}

// Each number overflows its target: 1e39 is beyond the float range, 18446744073709551616 is 2^64,
// -9223372036854775809 is below the 64-bit minimum, -2147483649 below the 32-bit signed minimum
// and 4294967296 is 2^32.
TEST(SettingsHostileDocumentTest, HugeAndNegativeNumbersAreIgnored) {
    for (const char* number : {"1e308", "-1e308", "1e39", "-1e39", "18446744073709551616",
                               "-9223372036854775809", "-2147483649", "4294967296"}) {
        Settings expected;
        expected.ws2812.manualControl.resize(8);
        const Settings s = SettingsFromText(DocumentWithEveryValue(number));
        EXPECT_EQ(s.frmMain.width, 600) << number;
        EXPECT_EQ(s.ws2812.ledCount, 8u) << number;
        EXPECT_EQ(s.logging.windowWidth, 630u) << number;
        EXPECT_EQ(s.serialPort.baud, 2000000) << number;
        EXPECT_EQ(s.serialPort.name, kDefaultSerialPortName) << number;
        // Clamped when it fits a float, the default when it does not.
        const double value = std::stod(number);
        // Mirrors the gain rule: outside the float range gives the default 1.5; otherwise a
        // positive value clamps to 5 and a negative one to 0.1. So 4294967296 gives 5.0,
        // -2147483649 gives 0.1 and 1e39 gives 1.5.
        const float gain = value > std::numeric_limits<float>::max()    ? 1.5f
                           : value < -std::numeric_limits<float>::max() ? 1.5f
                           : value > 0                                  ? 5.0f
                                                                        : 0.1f;
        EXPECT_EQ(s.audioVisualisation.gain, gain) << number;
    }
}

// What the program writes, exactly: the styled layout with keys in ascending byte order.
TEST(SettingsWriteTest, DefaultDocumentHasTheStyledLayout) {
    Settings s;
    // Two LEDs keep the written colour list short; the second entry is default-constructed and is
    // written as all zeros.
    s.ws2812.ledCount = 2;
    s.ws2812.manualControl = {{255, 0, 16}, {}};
    s.serialPort.name = "ttyUSB0";  // the same text on every platform
    const std::string expected = R"({
   "audioVisualisation" : {
      "audioDeviceId" : "",
      "audioInput" : false,
      "autoStart" : false,
      "gain" : 1.5,
      "maxBrightness" : 20,
      "meterFloorDb" : -40,
      "peakDetect" : true,
      "smoothingPct" : 0,
      "stereoDirection" : 0,
      "stereoSeparate" : false,
      "updateIntervalMs" : 25
   },
   "frmMain" : {
      "activeTabIndex" : 0,
      "alwaysOnTop" : false,
      "autostart" : false,
      "height" : 400,
      "maximized" : false,
      "positionX" : 30,
      "positionY" : 30,
      "startMinimizedToTray" : false,
      "width" : 600
   },
   "logging" : {
      "consoleFont" : {
         "bold" : false,
         "italic" : false,
         "name" : "Courier New",
         "size" : 8,
         "underline" : false
      },
      "flush" : false,
      "logRotate" : 1,
      "logToFile" : false,
      "maxFileSize" : 10485760,
      "maxUiLogLines" : 5000,
      "showWindowAtStartup" : false,
      "timestamps" : true,
      "windowHeight" : 400,
      "windowWidth" : 630
   },
   "serialPort" : {
      "autoReinit" : true,
      "baud" : 2000000,
      "data_bit" : 7,
      "name" : "ttyUSB0",
      "openAtStartup" : true,
      "parity" : "N",
      "stop_bit" : 1
   },
   "spectrumAnalyzer" : {
      "alternateDirection" : false,
      "audioDeviceId" : "",
      "audioInput" : false,
      "autoStart" : false,
      "gain" : 2.0,
      "ledsPerBand" : 8,
      "maxBrightness" : 20,
      "maxFreqHz" : 16000,
      "meterFloorDb" : -50,
      "minFreqHz" : 40,
      "peakDetect" : true,
      "smoothingPct" : 30,
      "updateIntervalMs" : 25
   },
   "ws2812" : {
      "ledCount" : 2,
      "manualControl" : [
         {
            "b" : 16,
            "g" : 0,
            "r" : 255
         },
         {
            "b" : 0,
            "g" : 0,
            "r" : 0
         }
      ],
      "manualControlApplyImmediately" : true,
      "turnOffOnClose" : true
   }
}
)";
    // The whole text is compared, so indentation of three spaces, " : " separators, "2.0" for a
    // whole gain and the trailing newline are all fixed by this test.
    EXPECT_EQ(DocumentText(s), expected);
}

TEST(SettingsWriteTest, EachGroupHoldsExactlyItsKeysInAscendingOrder) {
    Json::Value root;
    CustomSettings().ToJson(root);
    // Listed in ascending byte order, so comparing with getMemberNames also checks that no key is
    // missing or extra.
    const std::vector<std::pair<const char*, std::vector<std::string>>> groups = {
        {"audioVisualisation",
         {"audioDeviceId", "audioInput", "autoStart", "gain", "maxBrightness", "meterFloorDb",
          "peakDetect", "smoothingPct", "stereoDirection", "stereoSeparate", "updateIntervalMs"}},
        {"frmMain",
         {"activeTabIndex", "alwaysOnTop", "autostart", "height", "maximized", "positionX",
          "positionY", "startMinimizedToTray", "width"}},
        {"logging",
         {"consoleFont", "flush", "logRotate", "logToFile", "maxFileSize", "maxUiLogLines",
          "showWindowAtStartup", "timestamps", "windowHeight", "windowWidth"}},
        {"serialPort",
         {"autoReinit", "baud", "data_bit", "name", "openAtStartup", "parity", "stop_bit"}},
        {"spectrumAnalyzer",
         {"alternateDirection", "audioDeviceId", "audioInput", "autoStart", "gain", "ledsPerBand",
          "maxBrightness", "maxFreqHz", "meterFloorDb", "minFreqHz", "peakDetect", "smoothingPct",
          "updateIntervalMs"}},
        {"ws2812",
         {"idleMilliampsPerLed", "ledCount", "manualControl", "manualControlApplyImmediately",
          "milliampsPerChannel", "powerLimitEnabled", "supplyMilliamps", "turnOffOnClose"}},
    };
    std::vector<std::string> groupNames;
    for (const auto& [group, keys] : groups) {
        groupNames.push_back(group);
        EXPECT_EQ(root[group].getMemberNames(), keys) << group;
    }
    // The group names, collected in the same order, must be the root's only members.
    EXPECT_EQ(root.getMemberNames(), groupNames);
    EXPECT_EQ(root["logging"]["consoleFont"].getMemberNames(),
              (std::vector<std::string>{"bold", "italic", "name", "size", "underline"}));

    // On disk too: "frmMain" follows "audioVisualisation" and "width" closes "frmMain".
    const std::string text = DocumentText(CustomSettings());
    EXPECT_LT(text.find("\"audioVisualisation\""), text.find("\"frmMain\""));
    // frmMain holds no nested objects, so the first closing brace after its name is its own.
    const auto frmMainEnd = text.find('}', text.find("\"frmMain\""));
    // The width line, 15 characters with its newline, plus the three spaces indenting the brace
    // makes 18, so width with CustomSettings' value 1333 is the last line before the brace.
    EXPECT_EQ(text.rfind("\"width\" : 1333\n", frmMainEnd), frmMainEnd - 18);
}

TEST(SettingsWriteTest, TypesWrittenMatchTheFields) {
    Json::Value root;
    CustomSettings().ToJson(root);
    // Gains are written as real values, even when whole.
    EXPECT_TRUE(root["audioVisualisation"]["gain"].isDouble());
    EXPECT_EQ(root["spectrumAnalyzer"]["gain"].type(), Json::realValue);
    EXPECT_EQ(root["frmMain"]["maximized"].type(), Json::booleanValue);
    EXPECT_EQ(root["logging"]["consoleFont"]["underline"].type(), Json::booleanValue);
    EXPECT_TRUE(root["frmMain"]["positionX"].isInt());
    // ledCount must be written as an unsigned integer, positionX as a signed one.
    EXPECT_TRUE(root["ws2812"]["ledCount"].isUInt());
    EXPECT_TRUE(root["ws2812"]["manualControl"][0]["r"].isIntegral());
    EXPECT_EQ(root["ws2812"]["manualControl"][0]["r"].asUInt(), 255u);
    EXPECT_EQ(root["serialPort"]["name"].type(), Json::stringValue);
}

TEST(SettingsWriteTest, EveryFieldSurvivesWriteAndRead) {
    const Settings original = CustomSettings();
    // Passing kFullHdScreen lets the custom window values be checked against a screen and still
    // survive.
    const Settings copy = SettingsFromText(DocumentText(original), kFullHdScreen);
    ExpectSameSettings(copy, original);
    // Writing the read copy again gives the same text, so a second round trip changes nothing.
    EXPECT_EQ(DocumentText(copy), DocumentText(original));
}

TEST(SettingsWriteTest, StringsThatWereMalformedUtf8ComeBackUnchanged) {
    // \xFF and \xC0 cannot appear in valid UTF-8.
    const Settings s = SettingsFromText("{\"serialPort\": {\"name\": \"tty\xFFUSB\xC0\"}}");
    const Settings again = SettingsFromText(DocumentText(s));
    EXPECT_EQ(again.serialPort.name, s.serialPort.name);
    // Each invalid byte is replaced on the first read by the same three-byte sequence, and that
    // sequence then survives writing and reading unchanged.
    EXPECT_EQ(again.serialPort.name, "tty\xEF\xBF\xBDUSB\xEF\xBF\xBD");
}

TEST(SettingsWriteTest, UnknownKeysAreNotWrittenBack) {
    // Unknown keys appear at the root, inside a group and inside a colour entry.
    const Settings s = SettingsFromText(
        R"({"version": 3, "frmMain": {"width": 700, "monitor": 2},
            "ws2812": {"ledCount": 1, "manualControl": [{"r": 1, "w": 5}]}, "extra": {}})");
    const std::string text = DocumentText(s);
    // The "w" is searched with its quotes, since a bare w would match inside "width".
    for (const char* unknown : {"version", "monitor", "\"w\"", "extra"}) {
        EXPECT_EQ(text.find(unknown), std::string::npos) << unknown;
    }
    EXPECT_NE(text.find("\"width\" : 700"), std::string::npos);
}

}  // namespace
