/*
 * Lets a test running under Wine act on its Linux host. Host paths map onto Wine's Z: drive.
 * Commands run through the host's /bin/sh and are followed only through the files they leave in
 * the server's folder. A sine reaches pacat through a named FIFO: SinkPlayer makes the FIFO and
 * starts pacat through Run, then owns a HostFifoFeeder whose thread writes the sine until the
 * player is destroyed.
 */
#include "HostSide.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

namespace HostSide {

std::string Environment(const char* name) {
    char value[4096];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // The call returns 0 when the variable is unset, and the needed size (at least sizeof value)
    // when the value does not fit; both cases give "".
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string DosPath(const std::string& hostPath) {
    // An absolute host path such as /tmp/x becomes Z:\tmp\x.
    std::string path = "Z:" + hostPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

namespace {

bool Exists(const std::string& hostPath) {
    return GetFileAttributesA(DosPath(hostPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadAll(const std::string& hostPath) {
    std::ifstream file(DosPath(hostPath), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::string ScratchPath(const char* kind) {
    // The process id together with a process-wide counter keeps names distinct across threads and
    // across test processes that share the folder.
    static std::atomic<unsigned> next = 0;
    return Environment("PIXTREL_PULSE_DIR") + "/wine-" + std::to_string(GetCurrentProcessId()) +
           "-" + std::to_string(++next) + "." + kind;
}

bool Run(const std::string& command, std::string& output, unsigned timeoutMs) {
    // Wine starts a host program, but cannot wait for it nor read its pipes: the shell leaves
    // the output and the exit status in files, the status last.
    const std::string out = ScratchPath("out");
    const std::string status = ScratchPath("status");
    // The status goes to a .part file and is then renamed, so once the status file exists it is
    // complete. The command sits inside double quotes, so any quoting it needs must use single
    // quotes.
    std::string line = "/bin/sh -c \"" + command + " >'" + out + "' 2>&1; echo $? >'" + status +
                       ".part' && mv '" + status + ".part' '" + status + "'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        output = "CreateProcess failed: " + std::to_string(GetLastError());
        return false;
    }
    // The handles are closed at once, since completion is seen only through the status file.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Exists(status)) {
        if (std::chrono::steady_clock::now() > deadline) {
            output = "no answer within " + std::to_string(timeoutMs) + " ms: " + command;
            return false;
        }
        Sleep(10);
    }
    output = ReadAll(out);
    // echo writes the status with a newline, so exactly "0\n" means exit status 0.
    const bool succeeded = ReadAll(status) == "0\n";
    DeleteFileA(DosPath(out).c_str());
    DeleteFileA(DosPath(status).c_str());
    return succeeded;
}

}  // namespace HostSide

HostFifoFeeder::HostFifoFeeder(const std::string& hostFifo, SineSignal signal, std::uint32_t rate)
    : fifo_(hostFifo), signal_(signal), thread_([this, rate] { Run(rate); }) {}

HostFifoFeeder::~HostFifoFeeder() {
    stop_ = true;
    thread_.join();
}

void HostFifoFeeder::Run(std::uint32_t rate) {
    // Opening for writing waits for the reader, which is there already or comes soon.
    HANDLE fifo = CreateFileA(HostSide::DosPath(fifo_).c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (fifo == INVALID_HANDLE_VALUE) return;
    // 10 ms chunks on the clock, 100 ms ahead of it, so that the reader never runs dry.
    constexpr std::uint32_t kChunkMs = 10;
    // At 48000 Hz, a chunk is 480 frames.
    const std::uint32_t chunkFrames = rate * kChunkMs / 1000;
    const auto begin = std::chrono::steady_clock::now();
    std::uint64_t written = 0;
    while (!stop_) {
        // Chunk n falls due 100 ms before its place on the clock: chunk 20 belongs at 200 ms and
        // is written once 100 ms have passed, so up to about ten chunks sit ahead of playback.
        const auto due =
            begin + std::chrono::milliseconds(written * kChunkMs) - std::chrono::milliseconds(100);
        if (std::chrono::steady_clock::now() < due) {
            Sleep(2);
            continue;
        }
        const std::vector<float> chunk = signal_.Next(chunkFrames);
        DWORD done = 0;
        // A failed write ends the feed.
        if (!WriteFile(fifo, chunk.data(), static_cast<DWORD>(chunk.size() * sizeof(float)), &done,
                       nullptr))
            break;
        ++written;
    }
    CloseHandle(fifo);
}

SinkPlayer::SinkPlayer(const std::string& sink, SineSignal signal)
    : fifo_(HostSide::ScratchPath("fifo")) {
    std::string output;
    // pacat outlives this command: it plays until the feed ends.
    started_ = HostSide::Run("command -v pacat >/dev/null && mkfifo '" + fifo_ +
                                 "' && (pacat --playback --raw --format=float32le --rate=48000 "
                                 "--channels=2 --latency-msec=50 --device=" +
                                 sink + " '" + fifo_ + "' </dev/null >/dev/null 2>&1 &)",
                             output);
    // The feeder is made only once the FIFO exists and pacat has started, at the same 48000 Hz
    // pacat was given.
    if (started_) feeder_ = std::make_unique<HostFifoFeeder>(fifo_, signal, 48000);
}

SinkPlayer::~SinkPlayer() {
    // Resetting the feeder joins its thread before the FIFO is removed.
    feeder_.reset();
    std::string ignored;
    HostSide::Run("rm -f '" + fifo_ + "'", ignored);
}
