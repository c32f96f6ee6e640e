/*
 * Drives the strip with the selected animation from one timer, keeping the animation state in a
 * member that lives as long as the page. The buttons only start or stop the timer and swap which
 * one is enabled. Each timeout checks the port, fills a black frame of the current LED count
 * through the selected step, retimes the timer when the step asked for another period, and writes
 * the frame.
 */
#include "pages/AnimationsPage.h"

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

// These values follow the order of the items added to the combo box; keep the two in step.
enum AnimationType : int {
    kMovingPixel = 0,
    kAllRandom = 1,
    kAllRandomHalfOff = 2,
};

}  // namespace

AnimationsPage::AnimationsPage(PageHost& host) : LedPage(host, "Animations") {
    typeLabel = new QLabel("Type", this);
    typeLabel->setObjectName("lblType");
    typeComboBox = new QComboBox(this);
    typeComboBox->setObjectName("cbType");
    typeComboBox->setEditable(false);
    typeComboBox->addItems({"moving pixel", "all random", "all random, half off"});
    typeComboBox->setCurrentIndex(kMovingPixel);

    startButton = new QPushButton("Start", this);
    startButton->setObjectName("btnStart");
    startButton->setEnabled(true);
    stopButton = new QPushButton("Stop", this);
    stopButton->setObjectName("btnStop");
    stopButton->setEnabled(false);

    auto* controls = new QHBoxLayout;
    controls->addWidget(typeLabel);
    controls->addWidget(typeComboBox);
    controls->addWidget(startButton);
    controls->addWidget(stopButton);
    controls->addStretch();
    auto* page = new QVBoxLayout(this);
    page->addLayout(controls);
    page->addStretch();

    connect(startButton, &QPushButton::clicked, this, &AnimationsPage::onStartClicked);
    connect(stopButton, &QPushButton::clicked, this, &AnimationsPage::onStopClicked);

    writeTimer = new QTimer(this);
    writeTimer->setObjectName("tmrWrite");
    // Only the wait before the first frame of the first run; the first tick replaces it with 500
    // or 250 ms.
    writeTimer->setInterval(1000);
    connect(writeTimer, &QTimer::timeout, this, &AnimationsPage::writeTick);
}

void AnimationsPage::SetLedCount(std::uint32_t count) {
    // The next tick builds its frame with the new count.
    if (count != ledCount) ledCount = count;
}

void AnimationsPage::onStartClicked() {
    // The first frame follows one period later; the period is the one the last tick chose.
    writeTimer->start();
    startButton->setEnabled(false);
    stopButton->setEnabled(true);
}

void AnimationsPage::onStopClicked() {
    // The strip keeps showing the last frame.
    writeTimer->stop();
    stopButton->setEnabled(false);
    startButton->setEnabled(true);
}

void AnimationsPage::writeTick() {
    if (!CheckPortOpenForWrite(host)) return;

    // Black on entry, as every step expects; with zero LEDs the moving pixel only sets the period.
    Ws2812Frame frame(ledCount);
    int periodMs = writeTimer->interval();
    StepSelectedAnimation(frame, periodMs);

    // Switching from moving pixel at 500 ms to all random at 250 ms makes this true once and
    // retimes the timer.
    if (periodMs != writeTimer->interval()) {
        // Restarting makes the next tick come one new period after this one.
        const bool running = writeTimer->isActive();
        writeTimer->stop();
        writeTimer->setInterval(periodMs);
        // Only a running timer is restarted.
        if (running) writeTimer->start();
    }

    // The frame is sent whatever the step did, even left all black.
    WriteFrameAndReport(host, frame);
}

void AnimationsPage::StepSelectedAnimation(Ws2812Frame& frame, int& periodMs) {
    switch (typeComboBox->currentIndex()) {
        case kMovingPixel:
            StepMovingPixel(animationState.movingPixel, frame, periodMs);
            break;
        case kAllRandom:
            StepAllRandom(animationState.random, frame, periodMs);
            break;
        case kAllRandomHalfOff:
            StepAllRandomHalfOff(animationState.random, frame, periodMs);
            break;
        // An index outside the three items, such as -1 for an empty combo box, leaves the frame
        // black.
        default:
            host.SetStatusText("Unhandled animation type!");
            break;
    }
}
