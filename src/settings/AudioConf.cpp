/*
 * Reads and writes the audio pages' settings as JSON objects. SharedFromJson reads the fields
 * common to both pages, with range limits, and SharedToJson writes them; each page's FromJson and
 * ToJson add their own keys on top. A FromJson given a value that is not an object leaves every
 * field as it was, and each ToJson replaces whatever the value held with a fresh object.
 */
#include "settings/JsonRead.h"
#include "settings/Settings.h"
#include "settings/Utf8.h"

namespace {

// Keeps the gain inside 0.1..5.0; a value that is not a number becomes 0.1.
void LimitGain(float& gain) {
    // Written as a negated test so that NaN, which fails every comparison, falls into this branch.
    if (!(gain >= 0.1f)) {
        gain = 0.1f;
    } else if (gain > 5.0f) {
        gain = 5.0f;
    }
}

}  // namespace

void AudioCaptureConf::SharedFromJson(const Json::Value& value) {
    // Read first and clamped afterwards, so a stored value out of range is pulled to the nearer
    // limit; 7.5, for example, becomes 5.0.
    ReadJsonFloat(value, "gain", gain);
    LimitGain(gain);
    ReadJsonBool(value, "autoStart", autoStart);
    ReadJsonUIntInRange(value, "maxBrightness", maxBrightness, 2, 255);
    ReadJsonUIntInRange(value, "updateIntervalMs", updateIntervalMs, 15, 100);
    ReadJsonIntInRange(value, "meterFloorDb", meterFloorDb, -80, -10);
    ReadJsonBool(value, "peakDetect", peakDetect);
    ReadJsonUIntInRange(value, "smoothingPct", smoothingPct, 0, 95);
    ReadJsonString(value, "audioDeviceId", audioDeviceId);
    ReadJsonBool(value, "audioInput", audioInput);
}

void AudioCaptureConf::SharedToJson(Json::Value& value) const {
    value["gain"] = static_cast<double>(gain);
    value["autoStart"] = autoStart;
    value["maxBrightness"] = maxBrightness;
    value["updateIntervalMs"] = updateIntervalMs;
    value["meterFloorDb"] = meterFloorDb;
    value["peakDetect"] = peakDetect;
    value["smoothingPct"] = smoothingPct;
    // Passed through ToValidUtf8 so that the JSON string stays valid UTF-8 whatever bytes the id
    // holds.
    value["audioDeviceId"] = ToValidUtf8(audioDeviceId);
    value["audioInput"] = audioInput;
}

void AudioVisualisationConf::FromJson(const Json::Value& value) {
    if (!value.isObject()) {
        return;
    }
    SharedFromJson(value);
    ReadJsonBool(value, "stereoSeparate", stereoSeparate);
    ReadJsonUIntInRange(value, "stereoDirection", stereoDirection, 0, 2);
}

void AudioVisualisationConf::ToJson(Json::Value& value) const {
    value = Json::Value(Json::objectValue);
    SharedToJson(value);
    value["stereoSeparate"] = stereoSeparate;
    value["stereoDirection"] = stereoDirection;
}

void SpectrumAnalyzerConf::FromJson(const Json::Value& value) {
    if (!value.isObject()) {
        return;
    }
    SharedFromJson(value);
    ReadJsonUIntInRange(value, "ledsPerBand", ledsPerBand, 1, 128);
    ReadJsonUIntInRange(value, "minFreqHz", minFreqHz, 20, 20000);
    ReadJsonUIntInRange(value, "maxFreqHz", maxFreqHz, 20, 20000);
    // Each bound is range-checked on its own, so this catches a pair such as 5000 and 300, or two
    // equal values, and restores the 40..16000 defaults.
    if (minFreqHz >= maxFreqHz) {
        minFreqHz = 40;
        maxFreqHz = 16000;
    }
    ReadJsonBool(value, "alternateDirection", alternateDirection);
}

void SpectrumAnalyzerConf::ToJson(Json::Value& value) const {
    value = Json::Value(Json::objectValue);
    SharedToJson(value);
    value["ledsPerBand"] = ledsPerBand;
    value["minFreqHz"] = minFreqHz;
    value["maxFreqHz"] = maxFreqHz;
    value["alternateDirection"] = alternateDirection;
}
