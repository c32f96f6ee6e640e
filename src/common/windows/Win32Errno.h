#pragma once

// The errno value closest to a Win32 error code (GetLastError), so that the code above the
// platform files reports Windows failures in the same words as POSIX ones.
int ErrnoFromWin32(unsigned long error);
