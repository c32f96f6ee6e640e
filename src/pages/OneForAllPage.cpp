/*
 * Builds the one-colour page and sends its colour to the strip. The constructor creates and lays
 * out the widgets, connects the button, the sliders and the timer, then starts a 1000 ms timer.
 * The three slots differ only in the condition they check before calling WriteFrame. WriteFrame
 * reads the three slider values into one colour and hands the host a uniform frame of ledCount
 * LEDs, or returns early when the port is not open for writing.
 */
#include "pages/OneForAllPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "modes/UniformFrame.h"
#include "shell/DisabledButtonGuard.h"
#include "shell/NamedWidget.h"
#include "shell/PageHost.h"
#include "shell/WriteStatus.h"

namespace {

// Each slider spans one byte of a colour channel, 0..255, so WriteFrame's cast to uint8_t never
// loses a value; every slider starts at 0.
QSlider* MakeChannelSlider(const char* name, QWidget* parent) {
    auto* slider = MakeNamed<QSlider>(name, parent, Qt::Horizontal);
    slider->setRange(0, 255);
    slider->setValue(0);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBothSides);
    return slider;
}

}  // namespace

OneForAllPage::OneForAllPage(PageHost& host) : LedPage(host, "One for all") {
    descriptionLabel =
        MakeNamed<QLabel>("lblDescription", this, "Set same RGB values for all LEDs");
    redLabel = MakeNamed<QLabel>("lblRed", this, "Red");
    greenLabel = MakeNamed<QLabel>("lblGreen", this, "Green");
    blueLabel = MakeNamed<QLabel>("lblBlue", this, "Blue");
    redSlider = MakeChannelSlider("trbarRed", this);
    greenSlider = MakeChannelSlider("trbarGreen", this);
    blueSlider = MakeChannelSlider("trbarBlue", this);

    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName("pnlBottom");
    writeButton = new QPushButton("Write", bottomPanel);
    writeButton->setObjectName("btnWrite");
    applyImmediatelyCheckBox =
        new QCheckBox("Write immediately after value is changed", bottomPanel);
    applyImmediatelyCheckBox->setObjectName("chbApplyImmediately");
    // Checked by default, so moving any slider writes at once.
    applyImmediatelyCheckBox->setChecked(true);
    writePeriodicallyCheckBox = new QCheckBox("Write periodically", bottomPanel);
    writePeriodicallyCheckBox->setObjectName("chbWritePeriodically");
    // Off by default: the timer runs from the start, but writeTick does nothing until this is
    // checked.
    writePeriodicallyCheckBox->setChecked(false);

    auto* sliders = new QGridLayout;
    sliders->addWidget(redLabel, 0, 0);
    sliders->addWidget(redSlider, 0, 1);
    sliders->addWidget(greenLabel, 1, 0);
    sliders->addWidget(greenSlider, 1, 1);
    sliders->addWidget(blueLabel, 2, 0);
    sliders->addWidget(blueSlider, 2, 1);

    auto* bottom = new QHBoxLayout(bottomPanel);
    bottom->addWidget(writeButton);
    bottom->addWidget(applyImmediatelyCheckBox);
    bottom->addWidget(writePeriodicallyCheckBox);
    bottom->addStretch();

    auto* page = new QVBoxLayout(this);
    page->addWidget(descriptionLabel);
    page->addLayout(sliders);
    page->addStretch();
    page->addWidget(bottomPanel);

    connect(writeButton, &QPushButton::clicked, this, &OneForAllPage::onWriteClicked);
    // Connected only after MakeChannelSlider set each slider to 0, so building the page writes
    // nothing. All three sliders share one slot, and every single value change writes the whole
    // frame again.
    for (QSlider* slider : {redSlider, greenSlider, blueSlider}) {
        connect(slider, &QSlider::valueChanged, this, &OneForAllPage::onSliderChanged);
    }

    writeTimer = new QTimer(this);
    writeTimer->setObjectName("tmrWrite");
    connect(writeTimer, &QTimer::timeout, this, &OneForAllPage::writeTick);
    // Always running, with 1000 ms between periodic writes; the checkbox alone decides whether a
    // tick writes.
    writeTimer->start(1000);
}

void OneForAllPage::SetLedCount(std::uint32_t count) {
    // A new count is only remembered; the strip changes with the next write.
    if (count != ledCount) ledCount = count;
}

void OneForAllPage::onWriteClicked() {
    WriteFrame();
}

void OneForAllPage::onSliderChanged() {
    if (applyImmediatelyCheckBox->isChecked()) WriteFrame();
}

void OneForAllPage::writeTick() {
    if (writePeriodicallyCheckBox->isChecked()) WriteFrame();
}

void OneForAllPage::WriteFrame() {
    // Created before the port check, so the guard is in place for the early return as well as for
    // the write.
    DisabledButtonGuard busy(writeButton);
    if (!CheckPortOpenForWrite(host)) return;

    Ws2812Color colour;
    colour.r = static_cast<std::uint8_t>(redSlider->value());
    colour.g = static_cast<std::uint8_t>(greenSlider->value());
    colour.b = static_cast<std::uint8_t>(blueSlider->value());
    // Example: sliders at 255, 128 and 0 with ledCount 60 give a frame of 60 LEDs, each r=255,
    // g=128, b=0.
    WriteFrameAndReport(host, BuildUniformFrame(ledCount, colour));
}
