#include "settings/Settings.h"

#include <algorithm>
#include <climits>

#include "settings/JsonFile.h"
#include "settings/JsonRead.h"
#include "settings/Utf8.h"

namespace {

ScreenSizeFunction screenSizeFunction = nullptr;

constexpr unsigned kMaxLedCount = 1024;
constexpr unsigned kLedCountInstead = 8;
constexpr unsigned kSupplyMilliampsMin = 100;
constexpr unsigned kSupplyMilliampsMax = 100000;
constexpr unsigned kMilliampsPerChannelMin = 1;
constexpr unsigned kMilliampsPerChannelMax = 60;
constexpr unsigned kIdleMilliampsPerLedMax = 10;
constexpr unsigned kLatchGapUsMin = 50;
constexpr unsigned kLatchGapUsMax = 5000;

void ReadFrmMain(const Json::Value& group, Settings::FrmMain& frmMain) {
    int maxWidth = INT_MAX;
    int maxHeight = INT_MAX;
    if (screenSizeFunction != nullptr) {
        const ScreenSize screen = screenSizeFunction();
        maxWidth = screen.width + 20;
        maxHeight = screen.height - 32 + 20;
    }
    ReadJsonIntInRange(group, "width", frmMain.width, 250, maxWidth);
    ReadJsonIntInRange(group, "height", frmMain.height, 200, maxHeight);
    ReadJsonInt(group, "positionX", frmMain.positionX);
    ReadJsonInt(group, "positionY", frmMain.positionY);
    ReadJsonBool(group, "maximized", frmMain.maximized);
    ReadJsonBool(group, "alwaysOnTop", frmMain.alwaysOnTop);
    ReadJsonInt(group, "activeTabIndex", frmMain.activeTabIndex);
    ReadJsonBool(group, "startMinimizedToTray", frmMain.startMinimizedToTray);
    ReadJsonBool(group, "autostart", frmMain.autostart);
}

void ReadSerialPort(const Json::Value& group, Settings::SerialPort& serialPort) {
    ReadJsonString(group, "name", serialPort.name);
    ReadJsonInt(group, "baud", serialPort.baud);
    ReadJsonString(group, "parity", serialPort.parity);
    ReadJsonInt(group, "data_bit", serialPort.data_bit);
    ReadJsonInt(group, "stop_bit", serialPort.stop_bit);
    ReadJsonBool(group, "openAtStartup", serialPort.openAtStartup);
    ReadJsonBool(group, "autoReinit", serialPort.autoReinit);
}

// A channel of a "manualControl" entry: missing or unreadable counts as 0, and only the low
// eight bits are kept.
std::uint8_t ReadChannel(const Json::Value& entry, const char* key) {
    unsigned channel = 0;
    ReadJsonUInt(entry, key, channel);
    return static_cast<std::uint8_t>(channel & 0xFF);
}

void ReadWs2812(const Json::Value& group, Settings::WS2812& ws2812) {
    ReadJsonUInt(group, "ledCount", ws2812.ledCount);
    if (ws2812.ledCount > kMaxLedCount) {
        ws2812.ledCount = kLedCountInstead;
    }
    const Json::Value& colours = JsonMember(group, "manualControl");
    if (colours.isArray()) {
        // Entries past the LED count would be dropped below; a long list is not read for
        // nothing.
        const Json::ArrayIndex used = std::min<Json::ArrayIndex>(colours.size(), ws2812.ledCount);
        ws2812.manualControl.resize(used);
        for (Json::ArrayIndex i = 0; i < used; ++i) {
            const Json::Value& entry = colours[i];
            ws2812.manualControl[i] = Ws2812Color{ReadChannel(entry, "r"), ReadChannel(entry, "g"),
                                                  ReadChannel(entry, "b")};
        }
    }
    ws2812.manualControl.resize(ws2812.ledCount);
    ReadJsonBool(group, "manualControlApplyImmediately", ws2812.manualControlApplyImmediately);
    ReadJsonBool(group, "turnOffOnClose", ws2812.turnOffOnClose);
    ReadJsonBool(group, "powerLimitEnabled", ws2812.powerLimitEnabled);
    ReadJsonUIntInRange(group, "supplyMilliamps", ws2812.supplyMilliamps, kSupplyMilliampsMin,
                        kSupplyMilliampsMax);
    ReadJsonUIntInRange(group, "milliampsPerChannel", ws2812.milliampsPerChannel,
                        kMilliampsPerChannelMin, kMilliampsPerChannelMax);
    ReadJsonUIntInRange(group, "idleMilliampsPerLed", ws2812.idleMilliampsPerLed, 0,
                        kIdleMilliampsPerLedMax);
    ReadJsonUIntInRange(group, "latchGapUs", ws2812.latchGapUs, kLatchGapUsMin, kLatchGapUsMax);
}

bool PowerKeysAtDefaults(const Settings::WS2812& ws2812) {
    const Settings::WS2812 defaults;
    return ws2812.powerLimitEnabled == defaults.powerLimitEnabled &&
           ws2812.supplyMilliamps == defaults.supplyMilliamps &&
           ws2812.milliampsPerChannel == defaults.milliampsPerChannel &&
           ws2812.idleMilliampsPerLed == defaults.idleMilliampsPerLed;
}

Json::Value FrmMainToJson(const Settings::FrmMain& frmMain) {
    Json::Value group(Json::objectValue);
    group["positionX"] = frmMain.positionX;
    group["positionY"] = frmMain.positionY;
    group["height"] = frmMain.height;
    group["width"] = frmMain.width;
    group["maximized"] = frmMain.maximized;
    group["alwaysOnTop"] = frmMain.alwaysOnTop;
    group["activeTabIndex"] = frmMain.activeTabIndex;
    group["startMinimizedToTray"] = frmMain.startMinimizedToTray;
    group["autostart"] = frmMain.autostart;
    return group;
}

Json::Value SerialPortToJson(const Settings::SerialPort& serialPort) {
    Json::Value group(Json::objectValue);
    group["name"] = ToValidUtf8(serialPort.name);
    group["baud"] = serialPort.baud;
    group["parity"] = ToValidUtf8(serialPort.parity);
    group["data_bit"] = serialPort.data_bit;
    group["stop_bit"] = serialPort.stop_bit;
    group["openAtStartup"] = serialPort.openAtStartup;
    group["autoReinit"] = serialPort.autoReinit;
    return group;
}

Json::Value Ws2812ToJson(const Settings::WS2812& ws2812) {
    Json::Value group(Json::objectValue);
    group["ledCount"] = ws2812.ledCount;
    Json::Value colours(Json::arrayValue);
    for (const Ws2812Color& colour : ws2812.manualControl) {
        Json::Value entry(Json::objectValue);
        entry["r"] = static_cast<unsigned>(colour.r);
        entry["g"] = static_cast<unsigned>(colour.g);
        entry["b"] = static_cast<unsigned>(colour.b);
        colours.append(std::move(entry));
    }
    group["manualControl"] = std::move(colours);
    group["manualControlApplyImmediately"] = ws2812.manualControlApplyImmediately;
    group["turnOffOnClose"] = ws2812.turnOffOnClose;
    // Files of users who never set a budget stay as they were; once one of the power keys is
    // set, all four are written so that they can be found and edited together.
    if (!PowerKeysAtDefaults(ws2812)) {
        group["powerLimitEnabled"] = ws2812.powerLimitEnabled;
        group["supplyMilliamps"] = ws2812.supplyMilliamps;
        group["milliampsPerChannel"] = ws2812.milliampsPerChannel;
        group["idleMilliampsPerLed"] = ws2812.idleMilliampsPerLed;
    }
    // Likewise the latch gap, which only a user with an unusual strip changes.
    if (ws2812.latchGapUs != Settings::WS2812{}.latchGapUs) group["latchGapUs"] = ws2812.latchGapUs;
    return group;
}

}  // namespace

void SetScreenSizeFunction(ScreenSizeFunction function) {
    screenSizeFunction = function;
}

void Settings::FromJson(const Json::Value& root) {
    ReadFrmMain(JsonMember(root, "frmMain"), frmMain);
    logging.FromJson(JsonMember(root, "logging"));
    ReadSerialPort(JsonMember(root, "serialPort"), serialPort);
    ReadWs2812(JsonMember(root, "ws2812"), ws2812);
    audioVisualisation.FromJson(JsonMember(root, "audioVisualisation"));
    spectrumAnalyzer.FromJson(JsonMember(root, "spectrumAnalyzer"));
}

void Settings::ToJson(Json::Value& root) const {
    root = Json::Value(Json::objectValue);
    root["frmMain"] = FrmMainToJson(frmMain);
    logging.ToJson(root["logging"]);
    root["serialPort"] = SerialPortToJson(serialPort);
    root["ws2812"] = Ws2812ToJson(ws2812);
    audioVisualisation.ToJson(root["audioVisualisation"]);
    spectrumAnalyzer.ToJson(root["spectrumAnalyzer"]);
}

LoadStatus Settings::Read(const std::string& path, std::string* problem) {
    Json::Value root;
    const LoadStatus status = LoadJsonFileOrBackup(path, root, problem);
    if (status == kLoadOk || status == kLoadFromBackup) {
        FromJson(root);
    }
    return status;
}

SaveStatus Settings::Write(const std::string& path, std::string* failure) const {
    Json::Value root;
    ToJson(root);
    return SaveFileSafely(path, StyledJsonText(root), failure);
}
