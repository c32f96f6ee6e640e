#include "BuildPaths.h"

const char* ProgramBinary() {
    return PIXTREL_BINARY;
}

const char* PulseTestScript() {
    return PIXTREL_PULSE_SCRIPT;
}

const char* DesktopDataFolder() {
    return PIXTREL_DATA_DIR;
}
