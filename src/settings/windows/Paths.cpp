#include "settings/Paths.h"

#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/windows/ModulePath.h"
#include "common/windows/Win32Errno.h"

// A portable program: its settings and log files lie beside the executable, named after it, so
// that a copy in another folder (or on a USB stick) keeps settings of its own.

namespace {

constexpr char kProgramName[] = "pixtrel";

// The executable's path with its extension replaced.
std::string BesideExecutable(const std::string& baseName, const char* extension) {
    const std::string path = ExecutableModulePath();
    const auto separator = path.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator);
    return folder + "\\" + baseName + extension;
}

}  // namespace

std::string ExecutableBaseName() {
    const std::string path = ExecutableModulePath();
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name.empty() ? std::string(kProgramName) : name;
}

std::string SettingsFilePath(const std::string& baseName) {
    return BesideExecutable(baseName, ".json");
}

std::string LogFilePath(const std::string& baseName) {
    return BesideExecutable(baseName, ".log");
}

bool EnsureParentFolder(const std::string& path) {
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        return true;  // the current folder
    }
    const std::filesystem::path folder = path.substr(0, separator);
    if (folder.empty() || folder == folder.root_name() || folder == folder.root_path()) {
        return true;  // a drive or the root
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    errno = std::filesystem::exists(folder, error) ? ENOTDIR : ENOENT;
    return false;
}
