#pragma once

#include <sys/types.h>

#include <string>

#include "settings/Settings.h"

// The program under measurement, started on the given settings in private settings, state and
// runtime folders (removed again at the end) with the offscreen platform, its own output
// going to a file in that folder. Ended with SIGTERM, as a logout ends it.
class BenchProgram {
public:
    BenchProgram(const std::string& binary, const Settings& settings);
    ~BenchProgram();
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    // Empty when it started, else why not.
    const std::string& Failure() const { return failure_; }
    bool Running();
    // What the program wrote to its standard output and error, and its log file when the
    // settings switched that on.
    std::string Output() const;

private:
    std::string folder_;
    std::string logFile_;
    std::string failure_;
    pid_t pid_ = -1;
};

// The tabs of the audio pages, in the order the main window adds its pages.
inline constexpr int kVuMeterTab = 3;
inline constexpr int kSpectrumTab = 4;
