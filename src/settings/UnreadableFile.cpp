#include "settings/UnreadableFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/LocalTime.h"
#include "settings/FileIo.h"
#include "settings/JsonFile.h"
#include "settings/Settings.h"

namespace fs = std::filesystem;

namespace {

const char kCopyInfix[] = ".unreadable-";

std::string TimeStamp(std::time_t now) {
    std::tm local{};
    LocalTimeOf(now, local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A name no file has yet: a second copy within the same second gets a number.
fs::path FreeCopyName(const fs::path& file, std::time_t now) {
    const std::string base = file.string() + kCopyInfix + TimeStamp(now);
    fs::path name = base;
    std::error_code error;
    for (int n = 2; fs::exists(fs::symlink_status(name, error)); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

// Removes all but the newest copies of `file`; the names sort by the time in them.
void RemoveOldCopies(const fs::path& file) {
    const std::string prefix = file.filename().string() + kCopyInfix;
    std::vector<fs::path> copies;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) copies.push_back(entry.path());
    }
    if (copies.size() <= static_cast<std::size_t>(kMaxUnreadableCopies)) return;
    std::sort(copies.begin(), copies.end(), [&prefix](const fs::path& a, const fs::path& b) {
        // "...-HHMMSS" before "...-HHMMSS-2" before "...-HHMMSS-10".
        const std::string x = a.filename().string().substr(prefix.size());
        const std::string y = b.filename().string().substr(prefix.size());
        return x.size() != y.size() && x.compare(0, 15, y, 0, 15) == 0 ? x.size() < y.size()
                                                                       : x < y;
    });
    for (std::size_t i = 0; i + kMaxUnreadableCopies < copies.size(); ++i) {
        fs::remove(copies[i], error);
    }
}

// The size of a regular file; 0 for anything else: a missing or empty file loses nothing when
// it is saved over, and a folder or a device cannot be.
std::uintmax_t RegularFileSize(const std::string& file) {
    std::error_code error;
    if (!fs::is_regular_file(fs::status(file, error)) || error) return 0;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

}  // namespace

std::string SettingsLoadReport::Message(const std::string& path) const {
    if (KeptAside()) {
        return "Settings file " + path + " could not be used (" + problem + "); kept as " + keptAs +
               (status == kLoadFromBackup ? ", using its backup" : ", using the defaults");
    }
    if (MustNotSaveOver()) {
        return "Settings file " + path + " could not be used (" + problem +
               "); it cannot be kept aside (" + keepFailure + ") and will not be saved over";
    }
    return {};
}

SettingsLoadReport ReadSettingsKeepingUnreadable(Settings& settings, const std::string& path,
                                                 std::time_t now,
                                                 std::optional<ScreenSize> screen) {
    SettingsLoadReport report;
    std::string file = FollowLinks(path);
    if (file.empty()) file = path;

    Json::Value root;
    LoadStatus fileStatus = LoadJsonFile(file, root, &report.problem);
    if (fileStatus == kLoadOk && !root.isObject()) {
        // Valid JSON, but not one setting could be read from it.
        fileStatus = kLoadNotJson;
        report.problem = "holds no settings object";
    }
    if (fileStatus == kLoadOk) {
        settings.FromJson(root, screen);
        report.status = kLoadOk;
        return report;
    }
    const LoadStatus backupStatus = LoadJsonFile(file + ".bak", root);
    const bool backupLoaded = backupStatus == kLoadOk;
    if (backupLoaded) settings.FromJson(root, screen);
    report.status = backupLoaded ? kLoadFromBackup : backupStatus;

    // With its backup loaded, a file that failed becomes the backup at the next save, as it
    // always has. A file too large to be read is moved aside all the same, so that no save
    // touches it.
    const std::uintmax_t size = RegularFileSize(file);
    if (size == 0 || (backupLoaded && fileStatus != kLoadTooLarge)) return report;

    const fs::path copy = FreeCopyName(file, now);
    std::error_code error;
    fs::rename(file, copy, error);
    if (error) {
        report.keepFailure = error.message();
        return report;
    }
    report.keptAs = copy.string();
    RemoveOldCopies(file);
    return report;
}
