#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "AppFixture.h"
#include "support/PtyPair.h"
#include "support/QtEvents.h"
#include "support/Ws2812LineDecoder.h"

namespace {

// Replaces the link in one step, as a device node appears under the same name.
void PointLink(const std::string& link, const std::string& target) {
    const std::string next = link + ".next";
    ASSERT_EQ(symlink(target.c_str(), next.c_str()), 0);
    ASSERT_EQ(std::rename(next.c_str(), link.c_str()), 0);
}

const std::vector<Ws2812Color> kFrame = {{255, 0, 0}, {0, 128, 1}};

}  // namespace

// The adapter is pulled out while the program runs and plugged back in later: the write that
// fails closes the port, the re-open timer retries every tick while the device is missing, and
// the port comes back by itself once the device is there again.
TEST_F(AppTest, PortComesBackAfterTheAdapterIsPluggedIn) {
    auto adapter = std::make_unique<PtyPair>();
    const std::string link = temp / "ttyUSB-link";
    PointLink(link, adapter->SlavePath());
    Settings settings;
    settings.serialPort.name = link;
    WriteSettingsFile(settings);
    StartAndTick();
    ASSERT_TRUE(Port().IsOpen());
    const QString openedText = QString::fromStdString(link) + " opened, 2000000 bps";
    EXPECT_EQ(PortLabel()->text(), openedText);

    // Pulled out: the device hangs up and its node goes away.
    adapter->CloseMaster();
    PointLink(link, temp / "gone");
    EXPECT_EQ(Port().Submit(kFrame), LedResult::kOk) << "handed over; the write fails later";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Port().IsOpen(); }));
    SettlePort();
    EXPECT_EQ(LogCount("WS2812: UART write failed, closing port\n"), 1);
    EXPECT_EQ(PortLabel()->text(), openedText);  // the label keeps its last text

    ReinitTick();
    ReinitTick();
    EXPECT_EQ(LogCount("COM port open failed\n"), 2);
    EXPECT_EQ(PortLabel()->text(), "Failed to open " + QString::fromStdString(link) +
                                       ": missing: no such device (is the adapter plugged in?)");
    EXPECT_TRUE(IsRed(PortLabel()));

    // The real timer does the same on its own.
    auto* timer = Find<QTimer>("tmrSerialReinit");
    timer->start(10);
    EXPECT_TRUE(ProcessEventsUntil([&] { return LogCount("COM port open failed\n") >= 3; }));
    timer->stop();

    // Plugged back in.
    adapter = std::make_unique<PtyPair>();
    PointLink(link, adapter->SlavePath());
    ReinitTick();
    ASSERT_TRUE(Port().IsOpen());
    EXPECT_EQ(PortLabel()->text(), openedText);
    EXPECT_TRUE(HasNormalColour(PortLabel()));
    EXPECT_EQ(Port().Submit(kFrame), LedResult::kOk);
    const Ws2812DecodeResult received = DecodeWs2812Line(adapter->Read(kFrame.size() * 8));
    EXPECT_EQ(received.error, "");
    EXPECT_EQ(received.leds, kFrame);
}

// The timer re-opens only a port that was opened once and is set to re-open.
struct ReinitCase {
    const char* title;
    bool openAtStartup;
    bool autoReinit;
    bool expectReopened;
};

void PrintTo(const ReinitCase& c, std::ostream* out) {
    *out << c.title;
}

class SerialReinitRuleTest : public AppTest, public ::testing::WithParamInterface<ReinitCase> {};

TEST_P(SerialReinitRuleTest, TimerReopensALostPort) {
    const ReinitCase& c = GetParam();
    PtyPair adapter;
    Settings settings;
    settings.serialPort.name = adapter.SlavePath();
    settings.serialPort.openAtStartup = c.openAtStartup;
    settings.serialPort.autoReinit = c.autoReinit;
    WriteSettingsFile(settings);
    StartAndTick();
    EXPECT_EQ(Port().IsOpen(), c.openAtStartup);
    Port().Close();  // lost, as after a failed write

    ReinitTick();
    EXPECT_EQ(Port().IsOpen(), c.expectReopened);
    if (!c.openAtStartup) {
        EXPECT_EQ(PortLabel()->text(), "Serial port not opened");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SerialReinitRuleTest,
    ::testing::Values(ReinitCase{"OpenedOnceWithAutoReinit", true, true, true},
                      ReinitCase{"OpenedOnceWithoutAutoReinit", true, false, false},
                      ReinitCase{"NeverOpened", false, true, false}),
    [](const ::testing::TestParamInfo<ReinitCase>& info) { return std::string(info.param.title); });
