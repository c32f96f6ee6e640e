// The audio pages while their sound server comes and goes: the capture state label and the
// status bar say what happens, the strip falls dark while nothing is captured, and capture
// resumes by itself.

#include <QLabel>
#include <QPushButton>

#include "AudioPageTraits.h"
#include "PageFixture.h"
#include "support/FrameText.h"
#include "support/LineReader.h"
#include "support/PulseTestServer.h"
#include "support/QtEvents.h"
#include "support/SineSignal.h"

namespace {

template <typename Traits>
class AudioPageRecoveryTest : public PageFixture {
protected:
    using Page = typename Traits::Page;

    static constexpr std::size_t kLeds = 16;

    static std::string StateText(Page* page) {
        return Child<QLabel>(page, "lblCaptureState")->text().toStdString();
    }

    // A page whose bars follow a tone at once and at full brightness, writing to the open port.
    Page* MakeBrightPage() {
        auto& conf = Traits::Conf(this->appSettings);
        conf.gain = 1.0f;
        conf.smoothingPct = 0;
        conf.peakDetect = false;
        conf.maxBrightness = 255;
        conf.updateIntervalMs = 20;
        auto* page = this->template MakePage<Page>();
        OpenPort();
        page->SetLedCount(kLeds);
        return page;
    }
};

bool IsLit(const Ws2812Frame& frame) {
    for (const Ws2812Color& c : frame)
        if (c != Ws2812Color{}) return true;
    return false;
}

TYPED_TEST_SUITE(AudioPageRecoveryTest, AudioPages, AudioPageNames);

// No server at Start: the status bar says so at once and keeps saying it over the ticks' writes,
// the page stays started, and capture begins by itself once a server runs.
TYPED_TEST(AudioPageRecoveryTest, NoServerAtStartIsReportedAndCaptureBeginsWhenOneRuns) {
    PulseTestServer server;
    ASSERT_FALSE(server.Directory().empty());
    server.PointClientsHere();
    auto* page = this->template MakePage<typename TypeParam::Page>();
    this->OpenPort();
    page->SetLedCount(8);
    TypeParam::Start(page);
    EXPECT_EQ("Starting capture", this->StateText(page));
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return page->CaptureStateShown() != CaptureState::Starting; }));
    EXPECT_EQ("Failed to start audio capture", this->Status());
    EXPECT_EQ("Waiting for the sound server (Connection refused)", this->StateText(page));
    EXPECT_FALSE(Child<QPushButton>(page, "btnStart")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(page, "btnStop")->isEnabled());
    this->Tick(page);
    EXPECT_EQ("Failed to start audio capture", this->Status());

    std::string error;
    PIXTREL_SKIP_WITHOUT_PULSE(server.Start(error), error);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return page->CaptureStateShown() == CaptureState::Capturing; }, 20000));
    EXPECT_EQ("Capturing", this->StateText(page));
    this->Tick(page);
    EXPECT_EQ("", this->Status());

    Child<QPushButton>(page, "btnStop")->click();
    EXPECT_EQ("Stopped", this->StateText(page));
    EXPECT_TRUE(Child<QPushButton>(page, "btnStart")->isEnabled());
    // The stopped run's last report changes nothing.
    this->RunEvents(50);
    EXPECT_EQ("Stopped", this->StateText(page));
}

// A tone lights the strip; the server killed, the strip goes dark while the page waits for it;
// the server back and the tone playing again, the strip lights up again without a click.
TYPED_TEST(AudioPageRecoveryTest, KilledServerDarkensTheStripUntilCaptureResumes) {
    PulseTestServer server;
    PIXTREL_START_PULSE_OR_SKIP(server);
    auto* page = this->MakeBrightPage();
    LineReader line(this->Pty().Master(), this->kLeds);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        {
            TonePlayer tone(PulseTestServer::kSink, SineSignal(2000.0, 0.5f, 0.5f, 48000), 48000);
            ASSERT_TRUE(tone.Playing());
            if (round == 0) TypeParam::Start(page);
            ASSERT_TRUE(line.RunUntil([&] { return IsLit(line.LastFrame()); }, 20000))
                << this->StateText(page);
            EXPECT_EQ("Capturing", this->StateText(page));
            server.Kill();
            ASSERT_TRUE(line.RunUntil(
                [&] {
                    return page->CaptureStateShown() == CaptureState::WaitingForServer &&
                           line.Frames() > 0 && !IsLit(line.LastFrame());
                },
                10000));
        }
        EXPECT_EQ(0u, this->StateText(page).rfind("Waiting for the sound server", 0));
        // Dark it stays, frame after frame, while the server is away.
        line.DropFrames();
        EXPECT_TRUE(line.RunUntil([&] { return line.Frames() >= 5; }, 10000));
        EXPECT_FALSE(IsLit(line.LastFrame())) << FrameText(line.LastFrame(), 8);
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
    }
    EXPECT_FALSE(Child<QPushButton>(page, "btnStart")->isEnabled());
}

// A server that hangs (SIGSTOP) during capture sends nothing and reports nothing: after a
// quarter of a second without packets the page shows silence, so the strip falls dark; when the
// server goes on, so does the picture.
TYPED_TEST(AudioPageRecoveryTest, HungServerDarkensTheStripUntilItGoesOn) {
    PulseTestServer server;
    PIXTREL_START_PULSE_OR_SKIP(server);
    auto* page = this->MakeBrightPage();
    LineReader line(this->Pty().Master(), this->kLeds);
    TonePlayer tone(PulseTestServer::kSink, SineSignal(2000.0, 0.5f, 0.5f, 48000), 48000);
    ASSERT_TRUE(tone.Playing());
    TypeParam::Start(page);
    ASSERT_TRUE(line.RunUntil([&] { return IsLit(line.LastFrame()); }, 20000));

    server.Pause();
    ASSERT_TRUE(
        line.RunUntil([&] { return line.Frames() > 0 && !IsLit(line.LastFrame()); }, 10000));
    EXPECT_EQ("Capturing", this->StateText(page));
    server.Resume();
    ASSERT_TRUE(line.RunUntil([&] { return IsLit(line.LastFrame()); }, 20000));
}

}  // namespace
