#pragma once

#include "common/Mutex.h"

// The process-wide lock (the log's). glibc's std::mutex has a constexpr constructor and a
// destructor that does nothing, so a global one is ready during static initialisation, before
// any code of the program runs, and code that runs during static destruction (a late log line)
// can still take it: the plain Mutex is all it takes.
using StaticMutex = Mutex;
