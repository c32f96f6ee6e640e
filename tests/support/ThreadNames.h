#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/TextFiles.h"

// The names of this process's threads, as top and perf show them (Linux).
inline std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        names.push_back(ReadTextFile((task.path() / "comm").string()));
        if (!names.back().empty() && names.back().back() == '\n') names.back().pop_back();
    }
    return names;
}
