/*
 * Hands the tests the paths the build baked in as PIXTREL_ macros, and picks the sound-server
 * script from the environment.
 */
#include "BuildPaths.h"

#include <cstdlib>
#include <string>

const char* ProgramBinary() {
    return PIXTREL_BINARY;
}

bool PipeWireTestServer() {
    const char* kind = std::getenv("PIXTREL_TEST_SOUND_SERVER");
    // Any other value, or none, selects the PulseAudio script.
    return kind != nullptr && std::string(kind) == "pipewire";
}

const char* PulseTestScript() {
    return PipeWireTestServer() ? PIXTREL_PIPEWIRE_SCRIPT : PIXTREL_PULSE_SCRIPT;
}

const char* DesktopDataFolder() {
    return PIXTREL_DATA_DIR;
}
