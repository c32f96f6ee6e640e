/*
 * Implements the Windows StaticMutex by treating its pointer-sized field as an SRWLOCK, which is
 * only ever taken exclusively.
 */
#include "common/StaticMutex.h"

#include <windows.h>

static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");

void StaticMutex::Lock() {
    AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srwLock_));
}

void StaticMutex::Unlock() {
    ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srwLock_));
}
