#pragma once

#include <chrono>
#include <string_view>

// The fragment length the record stream asks of the server that calls itself `serverName`.
std::chrono::milliseconds CaptureFragmentFor(std::string_view serverName);
