#pragma once

#include <ctime>

// Breaks `time` down into the local calendar time, in a way safe to call from any thread.
// False when the time cannot be represented.
bool LocalTimeOf(std::time_t time, std::tm& local);
