#pragma once

// The port a first start opens. Adapters are numbered by Windows as they are first plugged in;
// COM10 is out of the way of the built-in and virtual ports that take the low numbers.
inline constexpr char kDefaultSerialPortName[] = "COM10";
