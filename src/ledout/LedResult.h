#pragma once

// What an LED output operation reports. The numbers are the ones the program has always
// used: 0 is success, a failure is negative.
enum class LedResult : int {
    kOk = 0,
    kNotWritten = -1,  // port closed, too many LEDs, or the write failed
    kOpenFailed = -2,  // the device cannot be opened
};
