#pragma once

// The outcome of loading or saving a settings file, in the numbers the program has always
// used. Load statuses 1 to 4 are failures.
enum LoadStatus : int {
    kLoadOk = 0,
    kLoadException = 1,
    kLoadNotJson = 2,
    kLoadCannotOpen = 3,
    kLoadEmpty = 4,
    kLoadFromBackup = 5,  // the file failed; path + ".bak" was read instead
    kLoadTooLarge = 6,    // larger than kMaxSettingsFileSize: not read at all
};

// Save status of a file.
enum SaveStatus : int {
    kSaveOk = 0,
    kSaveFailed = 1,  // the file and its backup are as they were
};
