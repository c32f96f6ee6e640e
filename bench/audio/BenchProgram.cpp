/*
 * Starts the given binary as a child process in a private temporary folder and lets the caller
 * watch and end it. The constructor writes the settings into the folder's config part and points
 * XDG_CONFIG_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR at that folder. It then spawns the binary
 * with standard input from /dev/null and standard output and error going to output.txt. failure_
 * names the first step that failed. Running reaps the child without blocking, and Output reads the
 * captured files on demand. The destructor ends the child and removes the folder.
 */
#include "BenchProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

BenchProgram::BenchProgram(const std::string& binary, const Settings& settings) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pixtrel-bench-program.XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the buffer itself, so the edited pattern is the folder's
    // name.
    if (mkdtemp(pattern.data()) == nullptr) {
        failure_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    // The program names its settings file after its executable (links resolved), so a
    // renamed build still finds them.
    std::error_code noPath;
    // With an error_code, canonical returns an empty path instead of throwing, which leaves
    // baseName empty.
    const std::string baseName = std::filesystem::canonical(binary, noPath).stem().string();
    const std::string config = folder_ + "/config";
    std::filesystem::create_directories(config + "/pixtrel");
    std::string why;
    if (settings.Write(config + "/pixtrel/" + baseName + ".json", &why) != 0) {
        failure_ = "settings not written: " + why;
        return;
    }
    // This is only where the program would write its log under XDG_STATE_HOME; Output skips the
    // file when it does not exist.
    logFile_ = folder_ + "/state/pixtrel/" + baseName + ".log";
    const std::string runtime = folder_ + "/runtime";
    std::filesystem::create_directories(runtime);
    // create_directories applies the umask, so the mode is set explicitly to the owner-only 0700
    // the XDG runtime directory needs.
    chmod(runtime.c_str(), 0700);

    std::vector<std::string> variables;
    // The inherited environment is copied without the three XDG variables, so the values added
    // below are the only ones. Each name is matched as a prefix that includes '=', so longer names
    // that merely start the same way are kept.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        bool replaced = false;
        for (const char* name : {"XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "XDG_RUNTIME_DIR="})
            replaced = replaced || text.rfind(name, 0) == 0;
        if (!replaced) variables.push_back(text);
    }
    // The caller may choose a real display; without a choice the window paints offscreen.
    if (getenv("QT_QPA_PLATFORM") == nullptr) variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("XDG_CONFIG_HOME=" + config);
    variables.push_back("XDG_STATE_HOME=" + folder_ + "/state");
    variables.push_back("XDG_RUNTIME_DIR=" + runtime);
    std::vector<char*> environment;
    // These pointers point into the strings in variables, which must not change until posix_spawn
    // has returned.
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string output = folder_ + "/output.txt";
    // The child performs these actions in order: fd 1 must be open before it is duplicated onto fd
    // 2. Both streams then share one file offset, so their lines interleave in the order they were
    // written.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::string program = binary;
    char* arguments[] = {program.data(), nullptr};
    // posix_spawn does not search PATH, so binary must be a path. It returns an error number
    // rather than setting errno.
    if (posix_spawn(&pid_, program.c_str(), &files, nullptr, arguments, environment.data()) != 0) {
        pid_ = -1;
        failure_ = "cannot start " + binary;
    }
    posix_spawn_file_actions_destroy(&files);
}

BenchProgram::~BenchProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // This polls up to 200 times, 50 ms apart, which gives about 10 s after SIGTERM before a
        // final check and SIGKILL. The blocking waitpid after the kill reaps the child.
        for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(50000);
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool BenchProgram::Running() {
    int status = 0;
    if (pid_ <= 0) return false;
    // Any result other than 0 (reaped, or an error) counts as ended. pid_ is cleared so the
    // destructor never signals a pid that may since have been reused.
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
}

std::string BenchProgram::Output() const {
    std::stringstream text;
    for (const std::filesystem::path& path :
         {std::filesystem::path(folder_) / "output.txt", std::filesystem::path(logFile_)}) {
        std::ifstream file(path);
        if (file) text << "--- " << path.filename().string() << "\n" << file.rdbuf();
    }
    return text.str();
}
