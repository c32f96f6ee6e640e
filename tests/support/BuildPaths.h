#pragma once

// Where the build put what the tests start. Only BuildPaths.cpp is compiled with these
// folders, so the other test files do not depend on where the clone is and a compiler cache
// serves them to every clone.
const char* ProgramBinary();
const char* PulseTestScript();
// True when PIXTREL_TEST_SOUND_SERVER=pipewire: the private sound servers are PipeWire stacks
// (scripts/pipewire-test-server.sh) instead of PulseAudio servers.
bool PipeWireTestServer();

// The folder of the desktop files (the menu entry, the icon, the AppStream file).
const char* DesktopDataFolder();
