#pragma once

#include <chrono>
#include <cstddef>

// A model of the line between the adapter and the strip. A WS2812 strip shows a frame only
// after the line has been idle for the latch gap, so the next frame may start only when the
// previous one has left the wire plus that gap. Writes return as soon as the driver holds the
// bytes, which says nothing about the wire: the model counts the bytes out at the line's
// rate, asks the driver how much it still holds when the model says the wire is nearly done,
// and allows for the bytes the adapter chip holds in its own FIFO, which no driver reports.
class WirePacing {
public:
    using Clock = std::chrono::steady_clock;

    // 7N1: a start bit, seven data bits and a stop bit.
    static constexpr int kBitsPerByte = 9;
    static constexpr std::chrono::microseconds kDefaultLatchGap{300};
    static constexpr std::size_t kDefaultAdapterFifo = 256;

    WirePacing(int baud, std::chrono::microseconds latchGap, std::size_t adapterFifoBytes);

    // The time `bytes` take on the wire.
    Clock::duration WireTime(std::size_t bytes) const;

    // `bytes` handed to the driver at `now`: they follow what is still on its way.
    void Sent(std::size_t bytes, Clock::time_point now);
    // A new frame starts; the FIFO allowance is never more than the frame.
    void FrameStarted() { frameBytes_ = 0; }

    // When the model expects the last byte to leave the wire.
    Clock::time_point WireEnd() const { return end_; }
    // When to ask the driver how much it still holds: while the adapter's FIFO could still
    // hold the rest.
    Clock::time_point QueueCheckAt() const;
    // The driver's answer at `now`. Bytes still queued mean the wire runs behind the model,
    // which then starts from what is left. True when the driver is empty: the frame has left
    // the wire by NextFrameAt() less the gap.
    bool QueueReported(std::size_t queued, Clock::time_point now);
    // Asks the driver how much it still holds (`readQueue`) and reports the answer at the time
    // `clock` gives once the call has returned: the queue is known to be empty only from then
    // on, and a FIFO filled until then leaves only after it. A time taken before the call would
    // make the next frame early by however long the thread was held up around it.
    template <typename ReadQueue, typename ReadClock>
    bool CheckQueue(ReadQueue readQueue, ReadClock clock) {
        const std::size_t queued = readQueue();
        return QueueReported(queued, clock());
    }
    // The earliest start of the next frame, valid once QueueReported returned true.
    Clock::time_point NextFrameAt() const { return next_; }

    // Forgets the wire, for a port opened anew.
    void Reset() { end_ = next_ = Clock::time_point(); }

private:
    Clock::duration FifoTime() const;

    double nanosPerByte_;
    std::chrono::microseconds latchGap_;
    std::size_t adapterFifo_;
    std::size_t frameBytes_ = 0;
    Clock::time_point end_{};
    Clock::time_point next_{};
};
