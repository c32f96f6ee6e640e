#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "app/Autostart.h"
#include "app/linux/DesktopEntry.h"
#include "app/linux/XdgAutostartStore.h"
#include "common/ExecutableLink.h"

namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return {};
}

// XDG_CONFIG_HOME counts only as an absolute path; otherwise ~/.config.
std::string ConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config != nullptr && config[0] == '/') {
        return config;
    }
    return HomeFolder() + "/.config";
}

// A name becomes a file name in the autostart folder: it must stay inside it.
bool IsUsableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// The quoted path inside the data text, or nothing when the data is not a quoted path.
std::optional<std::string> ProgramIn(const std::string& data) {
    if (data.size() < 2 || data.front() != '"' || data.back() != '"') return std::nullopt;
    return data.substr(1, data.size() - 2);
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Writes the file through a temporary beside it and a rename, so a reader (the session
// starting at login) sees either the old entry or the complete new one.
bool ReplaceFile(const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return false;

    std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX"));
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, text) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

std::optional<std::string> ReadRegularFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

std::string XdgAutostartStore::EntryPath(const std::string& name) {
    return ConfigHome() + "/autostart/" + name + ".desktop";
}

bool XdgAutostartStore::IsRegistered(const std::string& name, const std::string& data) {
    const auto program = ProgramIn(data);
    if (!IsUsableName(name) || !program) return false;
    const auto text = ReadRegularFile(EntryPath(name));
    if (!text) return false;

    const auto group = DesktopEntry::ParseDesktopEntryGroup(*text);
    if (!group) return false;
    const std::string* type = group->Find("Type");
    const std::string* hidden = group->Find("Hidden");
    const std::string* exec = group->Find("Exec");
    if (type == nullptr || *type != "Application") return false;
    if (hidden != nullptr && *hidden == "true") return false;
    if (exec == nullptr) return false;

    // The entry must run exactly the program, as one quoted argument and nothing more.
    const auto arguments = DesktopEntry::ParseExecValue(*exec);
    return arguments && arguments->size() == 1 && arguments->front().quotedWhole &&
           arguments->front().text == *program;
}

bool XdgAutostartStore::Register(const std::string& name, const std::string& data) {
    const auto program = ProgramIn(data);
    // Key files are UTF-8: a path that is not could not be read back by the desktop.
    if (!IsUsableName(name) || !program || program->empty() ||
        program->find('\0') != std::string::npos || !DesktopEntry::IsValidUtf8(*program)) {
        return false;
    }
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=Pixtrel\n"
          << "Exec=" << DesktopEntry::ExecValueFor(*program) << "\n";
    return ReplaceFile(EntryPath(name), entry.str());
}

bool XdgAutostartStore::Unregister(const std::string& name) {
    if (!IsUsableName(name)) return false;
    if (unlink(EntryPath(name).c_str()) == 0) return true;
    // Nothing there, or no autostart folder at all: not registered either way.
    return errno == ENOENT || errno == ENOTDIR;
}

std::string ExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            // After an upgrade replaced the file, the entry must still name the program's
            // path, not "pixtrel (deleted)".
            return ExecutablePathFromLink(std::string(buffer.data(), static_cast<std::size_t>(n)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

AutostartStore& PlatformAutostartStore() {
    static XdgAutostartStore xdgStore;
    return xdgStore;
}
