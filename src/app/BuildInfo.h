#pragma once

// Facts about how this executable was built, for the About box.
bool IsDebugBuild();
// Built with AddressSanitizer/UndefinedBehaviorSanitizer or ThreadSanitizer.
bool IsSanitizedBuild();
// The compiler's __DATE__ and __TIME__ of this build, "Mmm dd yyyy hh:mm:ss".
const char* BuildDateTime();
