/*
 * Loads a settings document into a Json::Value and turns a value back into text. LoadJsonFile
 * reads the whole file under a size cap, maps each read outcome to a LoadStatus with a one-line
 * problem text, and passes non-empty text to ParseJsonText, which runs a lenient reader.
 * LoadJsonFileOrBackup falls back to the ".bak" beside the file a link leads to. Each loader
 * resets value and problem before it starts, so any failure leaves value null.
 */
#include "settings/JsonFile.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include <json/reader.h>
#include <json/writer.h>

#include "settings/FileIo.h"

namespace {

// A null pointer means the caller wants no text, and the message is dropped.
void SetProblem(std::string* problem, std::string text) {
    if (problem != nullptr) *problem = std::move(text);
}

// The parser's messages span several lines ("* Line 3, Column 5\n  Syntax error ...").
std::string OnOneLine(const std::string& text) {
    std::string line;
    bool blank = false;
    for (const char c : text) {
        const bool space = c == '\n' || c == '\r' || c == ' ' || c == '\t';
        if (space) {
            // blank turns true only after something was kept, so leading whitespace adds nothing.
            // Trailing whitespace adds nothing either, because the space is written only before
            // the next kept character.
            blank = !line.empty();
            continue;
        }
        if (blank) line += ' ';
        blank = false;
        line += c;
    }
    if (!line.empty() && line.front() == '*') line.erase(0, line.find_first_not_of("* "));
    return line;
}

}  // namespace

LoadStatus ParseJsonText(const std::string& text, Json::Value& value, std::string* problem) {
    value = Json::Value();
    SetProblem(problem, "");
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = true;
        builder["allowComments"] = true;
        // With strictRoot off, a root that is not an object or an array still parses.
        builder["strictRoot"] = false;
        // NaN and Infinity, which a hand edit or another tool may leave, cost only their own
        // field (the readers turn them down) instead of the whole file.
        builder["allowSpecialFloats"] = true;
        // The parser recurses once per nesting level; past this depth it throws instead of
        // running out of stack.
        builder["stackLimit"] = 1000;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::String errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
            // The reader may have filled part of the value before failing; clearing it keeps value
            // null unless the result is kLoadOk.
            value = Json::Value();
            SetProblem(problem, "not valid JSON: " + OnOneLine(errors));
            return kLoadNotJson;
        }
        return kLoadOk;
    } catch (const std::exception& error) {
        value = Json::Value();
        SetProblem(problem, std::string("cannot be parsed: ") + error.what());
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

LoadStatus LoadJsonFile(const std::string& path, Json::Value& value, std::string* problem) {
    value = Json::Value();
    SetProblem(problem, "");
    try {
        std::string text;
        switch (ReadWholeFile(path, text, kMaxSettingsFileSize)) {
            case ReadFileResult::kCannotOpen:
                SetProblem(problem, std::string("cannot be opened: ") + std::strerror(errno));
                return kLoadCannotOpen;
            case ReadFileResult::kReadError:
                SetProblem(problem, std::string("cannot be read: ") + std::strerror(errno));
                return kLoadException;
            case ReadFileResult::kTooLarge:
                // With the 16 MiB cap this reads "larger than 16 MiB, not read".
                SetProblem(problem, "larger than " +
                                        std::to_string(kMaxSettingsFileSize / (1024 * 1024)) +
                                        " MiB, not read");
                return kLoadTooLarge;
            case ReadFileResult::kOk:
                break;
        }
        // An empty file gets its own status instead of reaching the parser.
        if (text.empty()) {
            SetProblem(problem, "empty");
            return kLoadEmpty;
        }
        return ParseJsonText(text, value, problem);
    } catch (const std::exception& error) {
        value = Json::Value();
        SetProblem(problem, std::string("cannot be read: ") + error.what());
        return kLoadException;
    }
}

LoadStatus LoadJsonFileOrBackup(const std::string& path, Json::Value& value, std::string* problem) {
    if (LoadJsonFile(path, value, problem) == kLoadOk) {
        return kLoadOk;
    }
    const std::string file = FollowLinks(path);
    // No problem pointer is passed, so problem keeps the main file's account while the status
    // comes from the backup.
    const LoadStatus backupStatus = LoadJsonFile((file.empty() ? path : file) + ".bak", value);
    // A backup that loads is reported as kLoadFromBackup. Otherwise the backup's failure status is
    // returned, not the main file's.
    return backupStatus == kLoadOk ? kLoadFromBackup : backupStatus;
}
