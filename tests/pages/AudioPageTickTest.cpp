// Both audio pages tick on the arrival of capture packets once a tick is due, and on their write
// timer while no packet comes. The pages' clock is driven by the test; the capture thread and
// the timer run for real.

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "AudioPageTraits.h"
#include "MadeSession.h"
#include "PageFixture.h"
#include "support/QtEvents.h"

namespace {

using namespace std::chrono_literals;
using Clock = AudioTickSchedule::Clock;

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kPacketFrames = 480;  // 10 ms

// Audio below what counts as an onset: only the due times tick the page.
MadePacket Faint() {
    return MakePacket<float>(std::vector<float>(2 * kPacketFrames, 0.0005f), kPacketFrames);
}

// A packet of a 1 kHz tone in both channels.
MadePacket Tone(float amplitude) {
    std::vector<float> samples;
    for (std::uint32_t i = 0; i < kPacketFrames; ++i) {
        const float x = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / kRate));
        samples.insert(samples.end(), {x, x});
    }
    return MakePacket<float>(samples, kPacketFrames);
}

template <typename PageTraits>
class AudioPageTickTest : public PageFixture {
protected:
    void SetUp() override {
        audio_.captureSession = CreateMadeSession;
        UseMadeRun(&run_);
        run_.format.formatTag = kWaveFormatIeeeFloat;
        run_.format.channels = 2;
        run_.format.sampleRate = kRate;
        run_.format.bitsPerSample = 32;
        PageFixture::SetUp();
        PageTraits::Conf(this->appSettings).updateIntervalMs = 25;
    }
    void TearDown() override {
        PageFixture::TearDown();  // the pages stop their engines before the run goes
        UseMadeRun(nullptr);
    }

    // A started page on the test's clock, capturing.
    typename PageTraits::Page* StartedPage() {
        auto* page = this->template MakePage<typename PageTraits::Page>();
        page->SetLedCount(10);
        page->SetClock([this] { return now_; });
        PageTraits::Start(page);
        EXPECT_TRUE(ProcessEventsUntil(
            [page] { return page->CaptureStateShown() == CaptureState::Capturing; }));
        return page;
    }

    // Hands the page a packet and lets it take the news.
    void Feed(AudioPage* page, MadePacket packet = Faint()) {
        const std::uint64_t before = page->Ticks();
        run_.Feed(std::move(packet));
        ASSERT_TRUE(run_.WaitDelivered());
        // The news is a queued call: it has been taken when a tick shows or once the events
        // queued now have run.
        ProcessEventsUntil([&] { return page->Ticks() != before; }, 50);
    }

    const Clock::time_point start_ = Clock::now();
    Clock::time_point now_ = start_;
    MadeRun run_;
};

TYPED_TEST_SUITE(AudioPageTickTest, AudioPages, AudioPageNames);

TYPED_TEST(AudioPageTickTest, APacketTicksThePageOnceTheTickIsDue) {
    auto* page = this->StartedPage();
    this->now_ = this->start_ + 10ms;
    this->Feed(page);
    EXPECT_EQ(0u, page->Ticks()) << "the first tick is due at 25 ms";

    // Half a packet before the due time is close enough.
    this->now_ = this->start_ + 20ms;
    this->Feed(page);
    EXPECT_EQ(1u, page->Ticks());
    EXPECT_EQ(10u, TypeParam::Frame(page).size());

    this->now_ = this->start_ + 30ms;
    this->Feed(page);
    EXPECT_EQ(1u, page->Ticks()) << "the next tick is due at 50 ms";
    this->now_ = this->start_ + 45ms;
    this->Feed(page);
    EXPECT_EQ(2u, page->Ticks());
}

TYPED_TEST(AudioPageTickTest, AnOnsetTicksThePageAtOnce) {
    auto* page = this->StartedPage();
    this->now_ = this->start_ + 20ms;
    this->Feed(page);
    ASSERT_EQ(1u, page->Ticks());
    const Ws2812Frame quiet = TypeParam::Frame(page);

    // A tone begins 5 ms before the next due time's packet would come: it is on the strip now.
    this->now_ = this->start_ + 30ms;
    this->Feed(page, Tone(0.5f));
    EXPECT_EQ(2u, page->Ticks());
    EXPECT_NE(quiet, TypeParam::Frame(page));

    // That tick took the place of the one due at 50 ms; audio as loud as before waits for the
    // next due time.
    this->now_ = this->start_ + 40ms;
    this->Feed(page, Tone(0.5f));
    EXPECT_EQ(2u, page->Ticks());
    this->now_ = this->start_ + 70ms;
    this->Feed(page, Tone(0.5f));
    EXPECT_EQ(3u, page->Ticks());
}

TYPED_TEST(AudioPageTickTest, TheWriteTimerTicksWhileNoPacketComes) {
    auto* page = this->StartedPage();
    // The timer fires on its own, in real time, and finds the page's time short of the due time.
    this->RunEvents(60);
    EXPECT_EQ(0u, page->Ticks());

    this->now_ = this->start_ + 25ms;
    ASSERT_TRUE(ProcessEventsUntil([page] { return page->Ticks() == 1; }));
    this->RunEvents(60);
    EXPECT_EQ(1u, page->Ticks());

    this->now_ = this->start_ + 50ms;
    ASSERT_TRUE(ProcessEventsUntil([page] { return page->Ticks() == 2; }));

    // Stopped, the page no longer ticks.
    QMetaObject::invokeMethod(page, "onStopClicked", Qt::DirectConnection);
    this->now_ = this->start_ + 1s;
    this->RunEvents(60);
    EXPECT_EQ(2u, page->Ticks());
}

}  // namespace
