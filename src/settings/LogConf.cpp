/*
 * Converts the console font and the log settings to and from JSON objects. FromJson ignores a
 * value that is not an object. It leaves each field whose key is absent or unusable as it was,
 * except the font's style bits, which it rebuilds. ToJson replaces the target with a fresh object
 * holding every field, with the font nested under "consoleFont".
 */
#include "settings/JsonRead.h"
#include "settings/Settings.h"
#include "settings/Utf8.h"

void FontConf::FromJson(const Json::Value& value) {
    if (!value.isObject()) {
        return;
    }
    ReadJsonString(value, "name", name);
    ReadJsonIntInRange(value, "size", size, 4, 72);
    // Style starts from zero and a missing or unreadable key counts as false, so only the flags
    // this object sets survive.
    style = 0;
    const struct {
        const char* key;
        Style bit;
    } kStyleKeys[] = {{"bold", kBold}, {"italic", kItalic}, {"underline", kUnderline}};
    for (const auto& styleKey : kStyleKeys) {
        bool set = false;
        ReadJsonBool(value, styleKey.key, set);
        if (set) {
            style |= styleKey.bit;
        }
    }
}

void FontConf::ToJson(Json::Value& value) const {
    value = Json::Value(Json::objectValue);
    value["name"] = ToValidUtf8(name);
    value["size"] = size;
    value["bold"] = (style & kBold) != 0;
    value["italic"] = (style & kItalic) != 0;
    value["underline"] = (style & kUnderline) != 0;
}

void LogConf::FromJson(const Json::Value& value) {
    if (!value.isObject()) {
        return;
    }
    ReadJsonBool(value, "logToFile", logToFile);
    ReadJsonBool(value, "flush", flush);
    // 1048576000 is 1000 MiB; a value outside 0 to that keeps the current limit.
    ReadJsonIntInRange(value, "maxFileSize", maxFileSize, 0, 1048576000);
    ReadJsonUIntInRange(value, "maxUiLogLines", maxUiLogLines, 100, 10000);
    ReadJsonBool(value, "timestamps", timestamps);
    ReadJsonUIntInRange(value, "logRotate", logRotate, 0, 5);
    ReadJsonUInt(value, "windowWidth", windowWidth);
    ReadJsonUInt(value, "windowHeight", windowHeight);
    ReadJsonBool(value, "showWindowAtStartup", showWindowAtStartup);
    // A missing "consoleFont" comes back as JSON null, which FontConf::FromJson ignores.
    consoleFont.FromJson(JsonMember(value, "consoleFont"));
}

void LogConf::ToJson(Json::Value& value) const {
    value = Json::Value(Json::objectValue);
    value["logToFile"] = logToFile;
    value["flush"] = flush;
    value["maxFileSize"] = maxFileSize;
    value["timestamps"] = timestamps;
    value["logRotate"] = logRotate;
    value["maxUiLogLines"] = maxUiLogLines;
    consoleFont.ToJson(value["consoleFont"]);
    value["windowWidth"] = windowWidth;
    value["windowHeight"] = windowHeight;
    value["showWindowAtStartup"] = showWindowAtStartup;
}
