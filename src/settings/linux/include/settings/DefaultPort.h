#pragma once

// The port a first start opens: the first USB serial adapter.
inline constexpr char kDefaultSerialPortName[] = "ttyUSB0";
