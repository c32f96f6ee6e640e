#include "common/TimeSource.h"

namespace {

class SteadyClockTime final : public TimeSource {
public:
    Clock::time_point Now() const override { return Clock::now(); }
    bool Passes() const override { return true; }
    void AddWaker(const void*, std::function<void()>) override {}
    void RemoveWaker(const void*) override {}
};

}  // namespace

TimeSource& SteadyTime() {
    // Holds nothing, so sharing one is sharing no state.
    static SteadyClockTime time;
    return time;
}
