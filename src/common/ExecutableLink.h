#pragma once

#include <string>

// The executable's path from the text of its /proc/self/exe link. Once the file has been
// removed or replaced while the program runs (an upgrade), the kernel adds " (deleted)" to
// that text; the program is still known by the path it was started from, so its settings and
// its login entry keep their names.
std::string ExecutablePathFromLink(std::string linkText);
