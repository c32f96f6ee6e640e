/*
 * Reports build facts fixed by the preprocessor at compile time; none of them change while the
 * program runs.
 */
#include "app/BuildInfo.h"

bool IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

bool IsSanitizedBuild() {
#if defined(PIXTREL_SANITIZED) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

const char* BuildDateTime() {
    return __DATE__ " " __TIME__;
}
