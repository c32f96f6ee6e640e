#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "settings/FileStatus.h"
#include "settings/Settings.h"

// How many copies of unreadable settings files are kept beside the settings file; older ones
// are removed when a new one is made.
constexpr int kMaxUnreadableCopies = 3;

// What Settings::Read found, and what became of a file it could not use.
struct SettingsLoadReport {
    LoadStatus status = kLoadOk;
    // What was wrong with the settings file; empty when it loaded or when there is none.
    std::string problem;
    // Where an unreadable file was moved to; empty when none was.
    std::string keptAs;
    // Why an unreadable file could not be moved out of the way; the file must then not be
    // saved over.
    std::string keepFailure;

    bool KeptAside() const { return !keptAs.empty(); }
    bool MustNotSaveOver() const { return !keepFailure.empty(); }
    // One line for the log and the terminal ("" when all is well), without a line feed.
    std::string Message(const std::string& path) const;
};

// Reads the settings as Settings::Read does, except that a document whose root is not an object
// counts as unreadable (not one setting could come from it). When neither the file nor its backup
// loads and the file holds something (a typo in a hand edit, a number the reader refuses), or when
// the file is too large to be read at all, the file is renamed to
// "<file>.unreadable-YYYYMMDD-HHMMSS" (the time `now`, local) before the defaults take its
// place, so that no save overwrites it. A symbolic link is followed: the file it ends at is the
// one moved. The newest kMaxUnreadableCopies such copies are kept. `screen` bounds the window
// size as in Settings::Read.
SettingsLoadReport ReadSettingsKeepingUnreadable(Settings& settings, const std::string& path,
                                                 std::time_t now = std::time(nullptr),
                                                 std::optional<ScreenSize> screen = std::nullopt);
