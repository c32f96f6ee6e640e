#include "settings/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/ExecutableLink.h"

namespace {

constexpr char kProgramFolder[] = "pixtrel";

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path; an empty or relative value
// is to be ignored, as the base directory rules say.
std::string XdgFolder(const char* variable, const char* defaultBelowHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    std::string home = HomeFolder();
    if (home.empty() || home.back() != '/') {
        home += '/';
    }
    return home + defaultBelowHome;
}

}  // namespace

std::string ExecutableBaseName() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return kProgramFolder;
    }
    const std::string path =
        ExecutablePathFromLink(std::string(buffer.data(), static_cast<std::size_t>(length)));
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name.empty() ? std::string(kProgramFolder) : name;
}

std::string SettingsFilePath(const std::string& baseName) {
    return XdgFolder("XDG_CONFIG_HOME", ".config") + "/" + kProgramFolder + "/" + baseName +
           ".json";
}

std::string LogFilePath(const std::string& baseName) {
    return XdgFolder("XDG_STATE_HOME", ".local/state") + "/" + kProgramFolder + "/" + baseName +
           ".log";
}

bool EnsureParentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return true;  // the current folder or the root
    }
    const std::string folder = path.substr(0, slash);
    // Create each missing level in turn; the base directory rules ask for 0700.
    std::size_t end = 0;
    while (end != std::string::npos) {
        end = folder.find('/', end + 1);
        const std::string level = folder.substr(0, end);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;  // not the EEXIST that mkdir left
        return false;
    }
    return true;
}
