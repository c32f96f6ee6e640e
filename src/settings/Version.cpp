/*
 * Gives the version compiled into the build, with minor, patch and tweak padded to two digits, for
 * any path that exists; the file is never read.
 */
#include "settings/Version.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

std::string GetFileVersionString(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error))) {
        return "";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d.%02d.%02d.%02d", PIXTREL_VERSION_MAJOR,
                  PIXTREL_VERSION_MINOR, PIXTREL_VERSION_PATCH, PIXTREL_VERSION_TWEAK);
    return text;
}
