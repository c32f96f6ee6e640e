/*
 * Asks Windows for the executable's path, doubling the buffer from MAX_PATH until the path fits.
 */
#include "common/windows/ModulePath.h"

#include <windows.h>

#include <vector>

std::string ExecutableModulePath() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A length equal to the buffer size signals that the path was cut.
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);  // cut short: the path is longer
    }
}
