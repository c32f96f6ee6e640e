#include "settings/JsonFile.h"

#include <exception>
#include <memory>

#include <json/reader.h>
#include <json/writer.h>

#include "settings/FileIo.h"

LoadStatus ParseJsonText(const std::string& text, Json::Value& value) {
    value = Json::Value();
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = true;
        builder["allowComments"] = true;
        builder["strictRoot"] = false;
        // The parser recurses once per nesting level; past this depth it throws instead of
        // running out of stack.
        builder["stackLimit"] = 1000;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::String errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
            value = Json::Value();
            return kLoadNotJson;
        }
        return kLoadOk;
    } catch (const std::exception&) {
        value = Json::Value();
        return kLoadException;
    }
}

std::string StyledJsonText(const Json::Value& value) {
    // The file's layout is this writer's; its replacement (StreamWriterBuilder) lays text out
    // differently, so the deprecated class stays.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

LoadStatus LoadJsonFile(const std::string& path, Json::Value& value) {
    value = Json::Value();
    try {
        std::string text;
        switch (ReadWholeFile(path, text)) {
            case ReadFileResult::kCannotOpen:
                return kLoadCannotOpen;
            case ReadFileResult::kReadError:
                return kLoadException;
            case ReadFileResult::kOk:
                break;
        }
        if (text.empty()) {
            return kLoadEmpty;
        }
        return ParseJsonText(text, value);
    } catch (const std::exception&) {
        value = Json::Value();
        return kLoadException;
    }
}

LoadStatus LoadJsonFileOrBackup(const std::string& path, Json::Value& value) {
    if (LoadJsonFile(path, value) == kLoadOk) {
        return kLoadOk;
    }
    const LoadStatus backupStatus = LoadJsonFile(path + ".bak", value);
    return backupStatus == kLoadOk ? kLoadFromBackup : backupStatus;
}
