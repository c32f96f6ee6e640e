#pragma once

// The licence of the JSON library the settings are read and written with (jsoncpp), as the
// About box lists it.
extern const char* const kJsonCppLicenseText;
