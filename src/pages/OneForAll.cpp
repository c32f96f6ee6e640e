/*
 * Sends one colour to every LED, chosen with three sliders from 0 to 255. Each write builds a
 * uniform frame from the current slider values and ledCount, so ledCount is the only state kept
 * between writes. Writes come from the Write button, from any slider change while writing
 * immediately is checked, and from a one-second timer while "Write periodically" is checked.
 */
#include "pages/OneForAll.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "modes/UniformFrame.h"
#include "shell/BtnController.h"
#include "shell/NamedWidget.h"
#include "shell/PageHost.h"
#include "shell/WriteStatus.h"

namespace {

QSlider* MakeChannelSlider(const char* name, QWidget* parent) {
    auto* slider = MakeNamed<QSlider>(name, parent, Qt::Horizontal);
    // The range 0 to 255 matches one byte per channel, so the casts to std::uint8_t in WriteFrame
    // never cut a value.
    slider->setRange(0, 255);
    slider->setValue(0);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBothSides);
    return slider;
}

}  // namespace

TfrmWS2812OneForAll::TfrmWS2812OneForAll(PageHost& host) : FormWS2812(host, "One for all") {
    lblDescription = MakeNamed<QLabel>("lblDescription", this, "Set same RGB values for all LEDs");
    lblRed = MakeNamed<QLabel>("lblRed", this, "Red");
    lblGreen = MakeNamed<QLabel>("lblGreen", this, "Green");
    lblBlue = MakeNamed<QLabel>("lblBlue", this, "Blue");
    trbarRed = MakeChannelSlider("trbarRed", this);
    trbarGreen = MakeChannelSlider("trbarGreen", this);
    trbarBlue = MakeChannelSlider("trbarBlue", this);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName("pnlBottom");
    btnWrite = new QPushButton("Write", pnlBottom);
    btnWrite->setObjectName("btnWrite");
    chbApplyImmediately = new QCheckBox("Write immediately after value is changed", pnlBottom);
    chbApplyImmediately->setObjectName("chbApplyImmediately");
    // Starting checked means moving a slider writes at once; the state is set only here and is not
    // read from the settings.
    chbApplyImmediately->setChecked(true);
    chbWritePeriodically = new QCheckBox("Write periodically", pnlBottom);
    chbWritePeriodically->setObjectName("chbWritePeriodically");
    chbWritePeriodically->setChecked(false);

    auto* sliders = new QGridLayout;
    sliders->addWidget(lblRed, 0, 0);
    sliders->addWidget(trbarRed, 0, 1);
    sliders->addWidget(lblGreen, 1, 0);
    sliders->addWidget(trbarGreen, 1, 1);
    sliders->addWidget(lblBlue, 2, 0);
    sliders->addWidget(trbarBlue, 2, 1);

    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->addWidget(btnWrite);
    bottom->addWidget(chbApplyImmediately);
    bottom->addWidget(chbWritePeriodically);
    bottom->addStretch();

    auto* page = new QVBoxLayout(this);
    page->addWidget(lblDescription);
    page->addLayout(sliders);
    page->addStretch();
    page->addWidget(pnlBottom);

    connect(btnWrite, &QPushButton::clicked, this, &TfrmWS2812OneForAll::btnWriteClick);
    for (QSlider* slider : {trbarRed, trbarGreen, trbarBlue}) {
        // valueChanged fires for every step while dragging, so with writing immediately on, each
        // step sends a frame.
        connect(slider, &QSlider::valueChanged, this, &TfrmWS2812OneForAll::trbarChange);
    }

    tmrWrite = new QTimer(this);
    tmrWrite->setObjectName("tmrWrite");
    connect(tmrWrite, &QTimer::timeout, this, &TfrmWS2812OneForAll::tmrWriteTimer);
    // The timer always runs; tmrWriteTimer checks the box on each tick, so toggling it needs no
    // restart.
    tmrWrite->start(1000);
}

void TfrmWS2812OneForAll::SetLedCount(std::uint32_t count) {
    // A new count is only remembered; the strip changes with the next write.
    if (count != ledCount) ledCount = count;
}

void TfrmWS2812OneForAll::btnWriteClick() {
    WriteFrame();
}

void TfrmWS2812OneForAll::trbarChange() {
    if (chbApplyImmediately->isChecked()) WriteFrame();
}

void TfrmWS2812OneForAll::tmrWriteTimer() {
    if (chbWritePeriodically->isChecked()) WriteFrame();
}

void TfrmWS2812OneForAll::WriteFrame() {
    // busy lives until the function returns, including the early return when the port is not open
    // for writing.
    BtnController busy(btnWrite);
    if (!CheckPortOpenForWrite(host)) return;

    Ws2812Color colour;
    colour.r = static_cast<std::uint8_t>(trbarRed->value());
    colour.g = static_cast<std::uint8_t>(trbarGreen->value());
    colour.b = static_cast<std::uint8_t>(trbarBlue->value());
    // Sliders at 255, 128 and 0 give r=255, g=128, b=0, which is handed to BuildUniformFrame
    // together with the current ledCount.
    WriteFrameAndReport(host, BuildUniformFrame(ledCount, colour));
}
