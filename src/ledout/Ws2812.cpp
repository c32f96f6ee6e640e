#include "ledout/Ws2812.h"

#include "ledout/SerialPort.h"
#include "log/Log.h"

// Index bits x2 x1 x0, x2 sent first. Data bits 1, 4 and 7 are always 1 and bits 2 and 5
// always 0, so after the start bit every WS2812 bit reads high, x, low on the inverted line;
// bits 0, 3 and 6 carry the inverse of x2, x1 and x0. Bit 7 is never sent with 7 data bits.
const std::uint8_t ws2812BitTable[8] = {0xDB, 0x9B, 0xD3, 0x93, 0xDA, 0x9A, 0xD2, 0x92};

void Ws2812EncodeLed(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* out) {
    const std::uint32_t word = (std::uint32_t{green} << 16) | (std::uint32_t{red} << 8) | blue;
    for (unsigned k = 0; k < kWs2812BytesPerLed; ++k) {
        out[k] = ws2812BitTable[(word >> (21 - 3 * k)) & 7u];
    }
}

LedResult Ws2812Write(SerialPort& port, const std::vector<Ws2812Color>& frame) {
    // Pages write on every tick: a cause that lasts is logged once, with its count when it ends.
    RepeatingLine& complaints = port.WriteComplaints();
    if (!port.IsOpen()) {
        complaints.Print("WS2812: Cannot write: serial port is not opened\n");
        return LedResult::kNotWritten;
    }
    if (frame.size() > kWs2812MaxLeds) {
        complaints.Print("WS2812: Cannot write: number of LEDs exceeds limit\n");
        return LedResult::kNotWritten;
    }
    if (frame.empty()) {
        complaints.Print("WS2812: Nothing to write, number of LEDs = 0\n");
        return LedResult::kOk;
    }

    std::vector<std::uint8_t> buffer(frame.size() * kWs2812BytesPerLed);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        Ws2812EncodeLed(frame[i].r, frame[i].g, frame[i].b, &buffer[i * kWs2812BytesPerLed]);
    }

    // The strip latches during the pause after the frame, so the bytes must leave as one block.
    if (port.Write(buffer.data(), buffer.size()) != LedResult::kOk) {
        complaints.Print("WS2812: UART write failed, closing port\n");
        port.Close();
        return LedResult::kNotWritten;
    }
    complaints.Clear();
    return LedResult::kOk;
}
