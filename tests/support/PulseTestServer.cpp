/*
 * Runs a private sound server through a shell script, given start or stop and a temporary folder
 * made by mkdtemp. The folder holds the server's socket, cookie and pid file. PointClientsHere
 * sets PULSE_SERVER and PULSE_COOKIE from it, and Kill, Pause and Resume signal the pid read from
 * server.pid. SharedPulseServer keeps one started server in function statics for the process.
 */
#include "PulseTestServer.h"

#include "BuildPaths.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The command's standard output; false when it fails.
bool Run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // pclose yields the command's exit status, so output from a command that exits non-zero still
    // counts as failure.
    return pclose(pipe) == 0;
}

}  // namespace

bool PulseRequired() {
    const char* value = std::getenv("PIXTREL_REQUIRE_PULSE");
    return value != nullptr && std::string(value) == "1";
}

PulseTestServer::PulseTestServer() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pixtrel-audio.XXXXXX").string();
    // On failure directory_ stays empty, which Start reports and the destructor takes as nothing
    // to clean up.
    if (mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
}

PulseTestServer::~PulseTestServer() {
    if (directory_.empty()) return;
    if (started_) {
        // Continued first, so a server left stopped by Pause() can act on the script's stop.
        Resume();
        std::system((Quoted(PulseTestScript()) + " stop " + Quoted(directory_)).c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

bool PulseTestServer::Start(std::string& error) {
    if (directory_.empty()) {
        error = "cannot create a temp dir";
        return false;
    }
    const std::string command = Quoted(PulseTestScript()) + " start " + Quoted(directory_);
    // Set before the script runs, so the destructor runs stop even when start fails halfway.
    started_ = true;
    // Only the script's complaints are kept: the export lines are not needed here.
    std::string complaints;
    // The redirections apply left to right: stderr goes to the pipe, then stdout to /dev/null.
    if (!Run(command + " 2>&1 >/dev/null", complaints)) {
        while (!complaints.empty() && complaints.back() == '\n') complaints.pop_back();
        error = "pulse-test-server.sh: " + complaints;
        return false;
    }
    PointClientsHere();
    return true;
}

void PulseTestServer::PointClientsHere() const {
    // Set before any thread of the test starts; libpulse reads them at every connect.
    const std::string socket =
        directory_ + (PipeWireTestServer() ? "/runtime/pulse/native" : "/native");
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("PULSE_COOKIE", (directory_ + "/cookie").c_str(), 1);
}

PulseTestServer* SharedPulseServer(std::string& error) {
    // Stopped by its destructor when the test process exits.
    static PulseTestServer server;
    static std::string startError;
    // A static local is initialised once, so Start runs only at the first call and later calls
    // reuse its result and error.
    static const bool started = server.Start(startError);
    error = startError;
    if (!started) return nullptr;
    // Done again on every call because a test with its own server may have pointed the variables
    // elsewhere.
    server.PointClientsHere();
    return &server;
}

void PulseTestServer::SignalServer(int signal) const {
    std::ifstream pidFile(directory_ + "/server.pid");
    pid_t pid = 0;
    if (pidFile >> pid && pid > 0) kill(pid, signal);
}

void PulseTestServer::Kill() {
    SignalServer(SIGKILL);
}
void PulseTestServer::Pause() {
    SignalServer(SIGSTOP);
}
void PulseTestServer::Resume() {
    SignalServer(SIGCONT);
}

std::string PulseTestServer::Pactl(const std::string& arguments) const {
    std::string output;
    if (!Run("pactl " + arguments + " 2>/dev/null", output)) output.clear();
    return output;
}
