// What both audio pages do alike: their controls, the gain slider, the device choice, start
// and stop, and the outcome of a tick on the status bar and the line.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "AudioPageTraits.h"
#include "PageFixture.h"
#include "pages/PreviewImage.h"
#include "support/LogCapture.h"
#include "support/PulseTestServer.h"
#include "support/QtEvents.h"
#include "visualisation/BrightnessCap.h"

namespace {

// Fixture parameterised by one of the trait structs. Items returns the device combo's visible
// texts in order, so tests can set them beside the ids that DeviceIds returns for the same rows.
template <typename Traits>
class AudioPageTest : public PageFixture {
protected:
    using Page = typename Traits::Page;

    Page* MakeAudioPage() { return MakePage<Page>(); }
    std::vector<std::string> Items(Page* page) {
        std::vector<std::string> items;
        auto* box = Child<QComboBox>(page, "cbAudioDevice");
        for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
        return items;
    }
};

TYPED_TEST_SUITE(AudioPageTest, AudioPages, AudioPageNames);

// Checks the freshly docked page before any start. Stop is disabled, loopback is the default
// source, and the gain slider runs from 1 to 50 in tenths. The write timer already carries
// updateIntervalMs (40 here) but stays idle, while the one-shot startup timer is already running
// at 100 ms.
TYPED_TEST(AudioPageTest, DocksWithItsControlsStopped) {
    TypeParam::Conf(this->appSettings).updateIntervalMs = 40;
    auto* page = this->MakeAudioPage();
    EXPECT_EQ(TypeParam::kCaption,
              this->Pages().tabText(this->Pages().indexOf(page)).toStdString());
    EXPECT_EQ(0u, page->ledCount);

    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption captions[] = {{"lblDevice", "Device"},
                                {"lblGain", "Gain"},
                                {"btnRefreshDevices", "Refresh list"},
                                {"btnStart", TypeParam::kStart},
                                {"btnStop", TypeParam::kStop}};
    for (const Caption& c : captions) {
        auto* widget = Child<QWidget>(page, c.name);
        // Labels and buttons expose their text through different classes, so the widget is tried
        // as a QLabel first and otherwise taken as a button.
        const QString text = qobject_cast<QLabel*>(widget)
                                 ? qobject_cast<QLabel*>(widget)->text()
                                 : qobject_cast<QAbstractButton*>(widget)->text();
        EXPECT_EQ(c.text, text.toStdString()) << c.name;
    }
    EXPECT_TRUE(Child<QPushButton>(page, "btnStart")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(page, "btnStop")->isEnabled());

    auto* source = Child<QComboBox>(page, "cbSource");
    ASSERT_EQ(2, source->count());
    EXPECT_EQ("Output (loopback)", source->itemText(0).toStdString());
    EXPECT_EQ("Input (microphone)", source->itemText(1).toStdString());
    EXPECT_EQ(0, source->currentIndex());
    EXPECT_FALSE(source->isEditable());

    auto* gain = Child<QSlider>(page, "trbarGain");
    EXPECT_EQ(Qt::Horizontal, gain->orientation());
    EXPECT_EQ(1, gain->minimum());
    EXPECT_EQ(50, gain->maximum());
    EXPECT_EQ(10, gain->tickInterval());
    EXPECT_EQ(QSlider::TicksBothSides, gain->tickPosition());
    EXPECT_NE(nullptr, Child<PreviewImage>(page, "image"));

    auto* write = Child<QTimer>(page, "tmrWrite");
    EXPECT_FALSE(write->isActive());
    EXPECT_EQ(40, write->interval());
    auto* startup = Child<QTimer>(page, "tmrStartup");
    EXPECT_TRUE(startup->isActive());
    EXPECT_TRUE(startup->isSingleShot());
    EXPECT_EQ(100, startup->interval());
}

// audioInput = true selects row 1, the microphone. The configured device id survives the combo
// being set while the page is built, whereas a later source change by the user clears it (see the
// device-list test).
TYPED_TEST(AudioPageTest, SourceFollowsTheInputSettingWithoutTouchingTheDevice) {
    TypeParam::Conf(this->appSettings).audioInput = true;
    TypeParam::Conf(this->appSettings).audioDeviceId = "some.device";
    auto* page = this->MakeAudioPage();
    EXPECT_EQ(1, Child<QComboBox>(page, "cbSource")->currentIndex());
    EXPECT_EQ("some.device", TypeParam::Conf(this->appSettings).audioDeviceId);
    EXPECT_TRUE(TypeParam::Conf(this->appSettings).audioInput);
}

// The slider holds the gain in tenths, and the label shows one decimal. Applying the settings also
// rounds the stored gain: 2.34 becomes position 23, label "2.3x" and stored 2.3. 0.26 rounds up to
// 3, so it becomes 0.3. 0.1 sits on the slider's minimum of 1.
TYPED_TEST(AudioPageTest, GainSliderShowsAndStoresOneDecimal) {
    struct Case {
        float gain;
        int position;
        const char* text;
        float stored;
    };
    const Case cases[] = {{1.5f, 15, "1.5x", 1.5f},
                          {2.34f, 23, "2.3x", 2.3f},
                          {0.26f, 3, "0.3x", 0.3f},
                          {5.0f, 50, "5.0x", 5.0f},
                          {0.1f, 1, "0.1x", 0.1f}};
    auto* page = this->MakeAudioPage();
    auto* slider = Child<QSlider>(page, "trbarGain");
    auto* label = Child<QLabel>(page, "lblGainValue");
    for (const Case& c : cases) {
        TypeParam::Conf(this->appSettings).gain = c.gain;
        TypeParam::ApplySettings(page);
        EXPECT_EQ(c.position, slider->value()) << c.gain;
        EXPECT_EQ(c.text, label->text().toStdString()) << c.gain;
        EXPECT_FLOAT_EQ(c.stored, TypeParam::Conf(this->appSettings).gain) << c.gain;
    }

    // The reverse direction writes position / 10 back to the settings: 42 gives 4.2 and relabels
    // the gain.
    slider->setValue(42);
    EXPECT_FLOAT_EQ(4.2f, TypeParam::Conf(this->appSettings).gain);
    EXPECT_EQ("4.2x", label->text().toStdString());

    // ApplySettings also carries updateIntervalMs into the write timer's interval.
    TypeParam::Conf(this->appSettings).updateIntervalMs = 15;
    TypeParam::ApplySettings(page);
    EXPECT_EQ(15, Child<QTimer>(page, "tmrWrite")->interval());
}

// Needs the shared test sound server. The combo is empty right after docking and filled only once
// the startup timer has fired. Row 0 is "Default" with an empty id.
TYPED_TEST(AudioPageTest, DeviceListIsFilledAfterStartAndFollowsTheSource) {
    PIXTREL_SHARED_PULSE_OR_SKIP();
    auto* page = this->MakeAudioPage();
    auto* device = Child<QComboBox>(page, "cbAudioDevice");
    EXPECT_EQ(0, device->count()) << "filled by the timer";
    ASSERT_TRUE(ProcessEventsUntil([&] { return device->count() > 0; }));
    EXPECT_EQ((std::vector<std::string>{"Default", PulseTestServer::kSinkDescription}),
              this->Items(page));
    EXPECT_EQ((std::vector<std::string>{"", PulseTestServer::kSink}), page->DeviceIds());

    device->setCurrentIndex(1);
    EXPECT_EQ(PulseTestServer::kSink, TypeParam::Conf(this->appSettings).audioDeviceId);

    // Another source forgets the device and lists the other direction, off the GUI thread.
    Child<QComboBox>(page, "cbSource")->setCurrentIndex(1);
    EXPECT_TRUE(TypeParam::Conf(this->appSettings).audioInput);
    EXPECT_EQ("", TypeParam::Conf(this->appSettings).audioDeviceId);
    // The relist is asynchronous, so it is still pending straight after the switch. The test waits
    // for it to clear before reading the items.
    EXPECT_TRUE(page->DeviceListPending());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !page->DeviceListPending(); }));
    EXPECT_EQ((std::vector<std::string>{"Default", PulseTestServer::kSourceDescription}),
              this->Items(page));
    // After the relist the selection falls back to Default, in line with the cleared id.
    EXPECT_EQ(0, device->currentIndex());

    device->setCurrentIndex(1);
    EXPECT_EQ(PulseTestServer::kSource, TypeParam::Conf(this->appSettings).audioDeviceId);
    device->setCurrentIndex(0);
    EXPECT_EQ("", TypeParam::Conf(this->appSettings).audioDeviceId);

    // A refresh keeps the configured choice selected.
    device->setCurrentIndex(1);
    Child<QPushButton>(page, "btnRefreshDevices")->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !page->DeviceListPending(); }));
    // The refresh reselects row 1 because that row's id matches audioDeviceId, which the refresh
    // leaves unchanged.
    EXPECT_EQ(1, device->currentIndex());
    EXPECT_EQ(PulseTestServer::kSource, TypeParam::Conf(this->appSettings).audioDeviceId);
}

// Needs the sound server, because a click really opens capture. Start disables Start, enables Stop
// and runs the write timer; Stop reverses all three.
TYPED_TEST(AudioPageTest, StartAndStopSwitchTheButtonsAndTheTimer) {
    PIXTREL_SHARED_PULSE_OR_SKIP();
    auto* page = this->MakeAudioPage();
    auto* start = Child<QPushButton>(page, "btnStart");
    auto* stop = Child<QPushButton>(page, "btnStop");
    auto* timer = Child<QTimer>(page, "tmrWrite");

    start->click();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(timer->isActive());

    // Lets the started capture run for a while, so that Stop acts on a live engine and not on one
    // still starting.
    this->RunEvents(100);
    stop->click();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(timer->isActive());

    // Started again by the start-up path, as the main window does.
    TypeParam::Start(page);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(start->isEnabled());
}

// With the port closed, the tick still builds a frame of ledCount entries. Only the write fails,
// and its message lands on the status bar.
TYPED_TEST(AudioPageTest, ATickWithTheClosedPortReportsItButStillBuildsTheFrame) {
    auto* page = this->MakeAudioPage();
    page->SetLedCount(16);
    this->Tick(page);
    EXPECT_EQ("Cannot write: serial port is not opened", this->Status());
    EXPECT_EQ(16u, TypeParam::Frame(page).size());
}

// maxBrightness limits only what goes on the line. The page keeps its full-scale frame, and the
// bytes read back equal CapBrightness(frame, 20), so blue 255 arrives as 20.
TYPED_TEST(AudioPageTest, ATickWritesTheCappedFrameAndClearsTheStatus) {
    TypeParam::Conf(this->appSettings).maxBrightness = 20;
    auto* page = this->MakeAudioPage();
    this->OpenPort();
    page->SetLedCount(16);
    this->Tick(page);
    EXPECT_EQ("", this->Status());
    const Ws2812Frame& frame = TypeParam::Frame(page);
    ASSERT_EQ(16u, frame.size());
    // Silence with peak markers: blue at full scale in the page's frame, capped on the line.
    EXPECT_EQ((Ws2812Color{0, 0, 255}), frame[0]);
    const Ws2812Frame sent = this->ReadFrame(16);
    EXPECT_EQ(CapBrightness(frame, 20), sent);
    EXPECT_EQ((Ws2812Color{0, 0, 20}), sent[0]);
}

// Zero LEDs counts as a successful write of nothing: the status is empty, the frame is empty and
// the line stays quiet. The log is rate-limited. The first tick and the 66 that follow leave a
// single line, and the "repeated 66 times" summary appears only once a different outcome, the
// 3-LED write, ends the run.
TYPED_TEST(AudioPageTest, NoLedsWriteAnEmptyFrameSuccessfully) {
    auto* page = this->MakeAudioPage();
    this->OpenPort();
    page->SetLedCount(0);
    LogCapture log(this->Log());
    this->Tick(page);
    EXPECT_EQ("", this->Status());
    EXPECT_TRUE(TypeParam::Frame(page).empty());
    EXPECT_TRUE(this->LineQuiet());

    // A second's worth of ticks at 15 ms: the cause is logged once, not on every tick.
    for (int tick = 0; tick < 66; ++tick) this->Tick(page);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"WS2812: Nothing to write, number of LEDs = 0\n"});
    page->SetLedCount(3);
    this->Tick(page);
    EXPECT_EQ(3u, this->ReadFrame(3).size());
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"WS2812: Nothing to write, number of LEDs = 0\n",
                                        "WS2812: Last message repeated 66 times\n"}));
}

// One LED past kWs2812MaxLeds: the frame is still built at full size, and only the write is
// refused and reported.
TYPED_TEST(AudioPageTest, AStripAboveTheWriteLimitReportsAFailedWrite) {
    auto* page = this->MakeAudioPage();
    this->OpenPort();
    page->SetLedCount(kWs2812MaxLeds + 1);
    this->Tick(page);
    EXPECT_EQ("WS2812 write failed", this->Status());
    EXPECT_EQ(kWs2812MaxLeds + 1, TypeParam::Frame(page).size());
}

// The preview is drawn only while the page is the current tab of a visible window. Docking the
// other widget first makes it the current tab, so the page starts off screen.
TYPED_TEST(AudioPageTest, ThePreviewIsDrawnOnlyWhileThePageIsOnScreen) {
    auto* other = new QWidget;
    other->setWindowTitle("Other");
    this->Host().Tabs().AddForm(other);  // docked first, so it is the tab on screen
    auto* page = this->MakeAudioPage();
    auto* image = Child<PreviewImage>(page, "image");
    page->SetLedCount(16);

    this->Tick(page);
    // A null bitmap shows that the off-screen tick drew nothing, even though it built a frame.
    EXPECT_TRUE(image->Bitmap().isNull()) << "drawn while another tab is shown";

    this->Pages().setCurrentWidget(page);
    this->RunEvents(50);  // lets the layout give the image its size
    this->Tick(page);
    const QImage& bitmap = image->Bitmap();
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(image->size(), bitmap.size());
    // The bottom-left LED's colour (blue marker) reaches the picture at full scale.
    const QColor corner = bitmap.pixelColor(bitmap.width() / 64, bitmap.height() - 2);
    EXPECT_EQ(QColor(0, 0, 255), corner);

    // Hidden main window: no drawing, the picture stays as it was.
    const QImage before = bitmap.copy();
    // Hiding the tab widget hides the page as well. The 32-LED tick therefore builds a new frame
    // but must leave the picture exactly as it was.
    this->Pages().hide();
    page->SetLedCount(32);
    this->Tick(page);
    EXPECT_EQ(before, image->Bitmap());
}

// Returning to the page redraws from the stored frame with no new tick. The expected image is
// rendered separately with PreviewCanvas, for 32 LEDs at the image's current size, and must match
// it pixel for pixel.
TYPED_TEST(AudioPageTest, BackOnScreenThePreviewShowsTheNewestFrame) {
    auto* page = this->MakeAudioPage();
    auto* other = new QWidget;
    other->setWindowTitle("Other");
    this->Host().Tabs().AddForm(other);
    auto* image = Child<PreviewImage>(page, "image");
    this->Pages().setCurrentWidget(page);
    page->SetLedCount(16);
    this->Tick(page);
    // Drawing completes asynchronously. Waiting for RefreshPending to clear makes sure the copied
    // picture is finished.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !image->RefreshPending(); }));
    const QImage before = image->Bitmap().copy();

    // Ticks while another tab is shown change the frame but draw nothing.
    this->Pages().setCurrentWidget(other);
    page->SetLedCount(32);
    this->Tick(page);
    EXPECT_EQ(before, image->Bitmap());

    // Back on screen, the newest frame is shown without waiting for a tick.
    this->Pages().setCurrentWidget(page);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !image->RefreshPending(); }));
    PreviewCanvas expected;
    expected.Render(TypeParam::Frame(page), TypeParam::Layout(this->appSettings, 32),
                    image->size());
    EXPECT_EQ(expected.Image(), image->Bitmap());
    EXPECT_NE(before, image->Bitmap());
}

// With the port open, SetLedCount neither builds a frame nor writes anything: the frame stays
// empty and the line quiet until a tick. The repeated call with the same count adds nothing.
TYPED_TEST(AudioPageTest, SetLedCountOnlyStoresTheCount) {
    auto* page = this->MakeAudioPage();
    this->OpenPort();
    page->SetLedCount(12);
    page->SetLedCount(12);
    EXPECT_EQ(12u, page->ledCount);
    EXPECT_TRUE(TypeParam::Frame(page).empty());
    EXPECT_TRUE(this->LineQuiet());
}

}  // namespace
