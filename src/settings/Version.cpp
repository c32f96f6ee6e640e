#include "settings/Version.h"

#include <sys/stat.h>

#include <cstdio>

std::string GetFileVersionString(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return "";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d.%02d.%02d.%02d", PIXTREL_VERSION_MAJOR,
                  PIXTREL_VERSION_MINOR, PIXTREL_VERSION_PATCH, PIXTREL_VERSION_TWEAK);
    return text;
}
