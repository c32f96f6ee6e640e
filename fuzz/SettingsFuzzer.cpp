// Feeds arbitrary bytes to the settings reader as the text of a settings file, then checks that
// what the program would write back reads as the same settings.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/JsonFile.h"
#include "settings/Settings.h"

namespace {

constexpr ScreenSize kFullHdScreen{1920, 1080};

[[noreturn]] void Fail(const char* what, const std::string& written) {
    std::fprintf(stderr, "settings_fuzzer: %s\n--- written document ---\n%s\n", what,
                 written.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value root;
    if (ParseJsonText(text, root) != kLoadOk) {
        return 0;
    }
    Settings first;
    first.FromJson(root, kFullHdScreen);
    if (first.ws2812.manualControl.size() != first.ws2812.ledCount) {
        Fail("colour list does not match ledCount", "");
    }

    Json::Value firstDocument;
    first.ToJson(firstDocument);
    const std::string written = StyledJsonText(firstDocument);

    Json::Value reread;
    if (ParseJsonText(written, reread) != kLoadOk) {
        Fail("written document does not parse", written);
    }
    Settings second;
    second.FromJson(reread, kFullHdScreen);
    Json::Value secondDocument;
    second.ToJson(secondDocument);
    // Texts, not values: the parsed copy types its numbers differently.
    if (StyledJsonText(secondDocument) != written) {
        Fail("written document reads back as different settings", written);
    }
    return 0;
}
