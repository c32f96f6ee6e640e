/*
 * Drives the strip with the selected animation from a single timer. Start and Stop only run or
 * halt the timer and swap the enabled button. Each timeout checks the port, builds a black frame
 * of the current LED count, lets the selected step fill it and choose the next period, retimes the
 * timer if that period changed, and writes the frame. The type is read at every tick, so a new
 * choice shows from the next frame on.
 */
#include "pages/Animations.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "modes/AnimationSteps.h"
#include "shell/PageHost.h"
#include "shell/WriteStatus.h"

namespace {

// Must follow the order of the combo box items added below.
enum AnimationType : int {
    kMovingPixel = 0,
    kAllRandom = 1,
    kAllRandomHalfOff = 2,
};

}  // namespace

TfrmWS2812Animations::TfrmWS2812Animations(PageHost& host) : FormWS2812(host, "Animations") {
    lblType = new QLabel("Type", this);
    lblType->setObjectName("lblType");
    cbType = new QComboBox(this);
    cbType->setObjectName("cbType");
    cbType->setEditable(false);
    cbType->addItems({"moving pixel", "all random", "all random, half off"});
    cbType->setCurrentIndex(kMovingPixel);

    btnStart = new QPushButton("Start", this);
    btnStart->setObjectName("btnStart");
    btnStart->setEnabled(true);
    btnStop = new QPushButton("Stop", this);
    btnStop->setObjectName("btnStop");
    btnStop->setEnabled(false);

    auto* controls = new QHBoxLayout;
    controls->addWidget(lblType);
    controls->addWidget(cbType);
    controls->addWidget(btnStart);
    controls->addWidget(btnStop);
    controls->addStretch();
    auto* page = new QVBoxLayout(this);
    page->addLayout(controls);
    page->addStretch();

    connect(btnStart, &QPushButton::clicked, this, &TfrmWS2812Animations::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmWS2812Animations::btnStopClick);

    tmrWrite = new QTimer(this);
    tmrWrite->setObjectName("tmrWrite");
    // Start waits this long for the first frame until a tick has set the animation's own period.
    tmrWrite->setInterval(1000);
    connect(tmrWrite, &QTimer::timeout, this, &TfrmWS2812Animations::tmrWriteTimer);
}

void TfrmWS2812Animations::SetLedCount(std::uint32_t count) {
    // The next tick builds its frame with the new count.
    if (count != ledCount) ledCount = count;
}

void TfrmWS2812Animations::btnStartClick() {
    // The first frame follows one period later; the period is the one the last tick chose.
    tmrWrite->start();
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
}

void TfrmWS2812Animations::btnStopClick() {
    // The strip keeps showing the last frame.
    tmrWrite->stop();
    btnStop->setEnabled(false);
    btnStart->setEnabled(true);
}

void TfrmWS2812Animations::tmrWriteTimer() {
    if (!CheckPortOpenForWrite(host)) return;

    // A fresh black frame each tick, as the steps require.
    Ws2812Frame frame(ledCount);
    int periodMs = tmrWrite->interval();
    StepSelectedAnimation(frame, periodMs);

    // For example, the first moving-pixel tick proposes 500 ms against 1000, so the timer is
    // retimed once; later ticks match.
    if (periodMs != tmrWrite->interval()) {
        // Restarting makes the next tick come one new period after this one.
        const bool running = tmrWrite->isActive();
        tmrWrite->stop();
        tmrWrite->setInterval(periodMs);
        // A stopped timer stays stopped.
        if (running) tmrWrite->start();
    }

    WriteFrameAndReport(host, frame);
}

void TfrmWS2812Animations::StepSelectedAnimation(Ws2812Frame& frame, int& periodMs) {
    switch (cbType->currentIndex()) {
        case kMovingPixel:
            StepMovingPixel(animationState.movingPixel, frame, periodMs);
            break;
        case kAllRandom:
            StepAllRandom(animationState.random, frame, periodMs);
            break;
        case kAllRandomHalfOff:
            StepAllRandomHalfOff(animationState.random, frame, periodMs);
            break;
        // Only an index outside the three items, such as -1 for an empty list, lands here; the
        // black frame is still written.
        default:
            host.SetStatusText("Unhandled animation type!");
            break;
    }
}
