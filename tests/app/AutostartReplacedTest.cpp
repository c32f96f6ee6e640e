// The login entry of a program whose file an upgrade replaced (or removed) while it runs: the
// kernel then calls the running executable "<path> (deleted)", and the entry must still be the
// one for <path>, as the settings file's name is.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autostart.h"
#include "app/linux/XdgAutostartStore.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

// posix_spawn needs the environment to pass on. The probe therefore inherits the XDG_CONFIG_HOME
// that SetUp redirects, so its entry lands in the temporary folder.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The probe program, started with a pipe on stdin and one on stdout.
class ProbeProcess {
public:
    // Both pipes are created close-on-exec. The dup2 onto stdin and stdout clears that flag only
    // for the copies, so the probe keeps just its two standard streams. Without this, the probe
    // would also hold the write end of its own stdin and never see end of file.
    explicit ProbeProcess(const std::string& path) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        // If the spawn fails, pid_ is set to -1, so Started() is false and the destructor kills
        // nothing.
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes the child's ends. Otherwise reading fromProbe_ would never reach end
        // of file, because the parent would still hold a write end.
        close(input[0]);
        close(output[1]);
        toProbe_ = input[1];
        fromProbe_ = output[0];
    }
    ~ProbeProcess() {
        if (toProbe_ >= 0) close(toProbe_);
        if (fromProbe_ >= 0) close(fromProbe_);
        // After Run has reaped the probe, pid_ is -1, so only a probe that was never run gets
        // killed and reaped here.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // Sends the command, then reads the answer until the probe ends; empty if it failed.
    std::vector<std::string> Run(const std::string& command) {
        const std::string line = command + "\n";
        if (write(toProbe_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return {};
        }
        // Closing the write end after the one command line gives the probe end of file on stdin.
        close(toProbe_);
        toProbe_ = -1;
        std::string text;
        char chunk[512];
        ssize_t got;
        // Reads until read returns 0, meaning every write end of stdout is closed. Interrupted
        // reads are retried, and any other error stops reading.
        while ((got = read(fromProbe_, chunk, sizeof chunk)) != 0) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            text.append(chunk, static_cast<std::size_t>(got));
        }
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, 0);
        pid_ = -1;
        // Any failure to reap, death by signal or nonzero exit status yields an empty answer,
        // which the test's check for four lines then reports.
        if (ended <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
        std::vector<std::string> lines;
        std::istringstream in(text);
        // getline also keeps a last line that has no newline after it.
        for (std::string next; std::getline(in, next);) lines.push_back(next);
        return lines;
    }

private:
    pid_t pid_ = -1;
    int toProbe_ = -1;
    int fromProbe_ = -1;
};

enum class Upgrade { kReplaced, kRemoved };

// registeredBefore decides whether the test writes the entry before starting the probe.
// registeredAfter is what IsAutostartRegistered must say once the probe has run its command.
struct ReplacedCase {
    const char* title;
    Upgrade upgrade;
    bool registeredBefore;
    const char* command;
    bool registeredAfter;
};

// Lets gtest show a failing case by its title instead of by its bytes.
void PrintTo(const ReplacedCase& c, std::ostream* out) {
    *out << c.title;
}

class AutostartReplacedTest : public ::testing::TestWithParam<ReplacedCase> {
protected:
    void SetUp() override {
        // Saves any existing value before the override, so TearDown can restore it, or unset it if
        // it was unset before.
        if (const char* value = std::getenv("XDG_CONFIG_HOME")) savedConfigHome_ = value;
        setenv("XDG_CONFIG_HOME", (temp_ / "config").c_str(), 1);
    }
    void TearDown() override {
        if (savedConfigHome_) {
            setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

    TempDir temp_;
    std::optional<std::string> savedConfigHome_;
};

TEST_P(AutostartReplacedTest, EntryKeepsTheProgramsNameAndPath) {
    const ReplacedCase& c = GetParam();
    // The probe program is expected in the same folder as this test binary.
    const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "autostart_probe";
    ASSERT_TRUE(fs::exists(probe)) << probe;
    const fs::path program = fs::path(temp_ / "bin") / "pixtrel";
    fs::create_directories(program.parent_path());
    // The copy is what runs, so both the entry name and the path come from its name, pixtrel.
    fs::copy_file(probe, program);
    const std::string data = "\"" + program.string() + "\"";
    if (c.registeredBefore) {
        ASSERT_TRUE(RegisterAutostart("pixtrel", data));
    }

    ProbeProcess running(program.string());
    ASSERT_TRUE(running.Started());
    const fs::path next = program.string() + ".next";
    switch (c.upgrade) {
        // rename puts a new file at the same path while the running process keeps the old one. The
        // path exists again, but as a different file.
        case Upgrade::kReplaced:  // as a package manager installs the new version
            fs::copy_file(probe, next);
            fs::rename(next, program);
            break;
        case Upgrade::kRemoved:
            fs::remove(program);
            break;
    }
    const std::vector<std::string> answer = running.Run(c.command);

    // The probe answers with four lines: entry name, entry data, settings file base name, and the
    // result of the command.
    ASSERT_EQ(answer.size(), 4u);
    EXPECT_EQ(answer[0], "pixtrel") << "entry name";
    EXPECT_EQ(answer[1], data) << "entry data";
    EXPECT_EQ(answer[2], answer[0]) << "the settings file's base name";
    EXPECT_EQ(answer[3], "true") << c.command;
    EXPECT_EQ(IsAutostartRegistered("pixtrel", data), c.registeredAfter);
    // Nothing but the program's own entry, if any, in the autostart folder.
    std::vector<std::string> entries;
    std::error_code noFolder;
    // With the error_code overload, a folder that was never created yields an empty list instead
    // of an exception.
    for (const auto& file : fs::directory_iterator(temp_ / "config/autostart", noFolder)) {
        entries.push_back(file.path().filename().string());
    }
    EXPECT_EQ(entries, c.registeredAfter ? std::vector<std::string>{"pixtrel.desktop"}
                                         : std::vector<std::string>{});
}

// The lambda uses each title as the test's name, so titles must be unique and valid in a test
// name.
INSTANTIATE_TEST_SUITE_P(
    Upgrades, AutostartReplacedTest,
    ::testing::Values(
        ReplacedCase{"RegisterAfterReplace", Upgrade::kReplaced, false, "register", true},
        ReplacedCase{"RegisterAfterRemove", Upgrade::kRemoved, false, "register", true},
        ReplacedCase{"UnregisterAfterReplace", Upgrade::kReplaced, true, "unregister", false},
        ReplacedCase{"UnregisterAfterRemove", Upgrade::kRemoved, true, "unregister", false},
        ReplacedCase{"CheckAfterReplace", Upgrade::kReplaced, true, "check", true}),
    [](const ::testing::TestParamInfo<ReplacedCase>& info) {
        return std::string(info.param.title);
    });

}  // namespace
