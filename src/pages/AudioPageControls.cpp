/*
 * Builds the widgets both audio pages share, lays them out as a device row and a run row above the
 * preview, and converts between the stored gain and the slider position. The slider counts tenths
 * of a gain, so position p stands for p / 10, and the three helpers keep that scale and the 1..50
 * range in step.
 */
#include "pages/AudioPageControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "pages/PreviewImage.h"
#include "shell/NamedWidget.h"

AudioPageControls CreateAudioPageControls(QWidget* page, const QString& startCaption,
                                          const QString& stopCaption) {
    AudioPageControls c;
    c.deviceLabel = MakeNamed<QLabel>("lblDevice", page, "Device");
    c.sourceComboBox = MakeNamed<QComboBox>("cbSource", page);
    // The order matters: the pages read index 1 as the microphone and index 0 as loopback.
    c.sourceComboBox->addItems({"Output (loopback)", "Input (microphone)"});
    c.audioDeviceComboBox = MakeNamed<QComboBox>("cbAudioDevice", page);
    c.audioDeviceComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.audioDeviceComboBox->setMinimumContentsLength(24);
    c.refreshDevicesButton = MakeNamed<QPushButton>("btnRefreshDevices", page, "Refresh list");
    c.startButton = MakeNamed<QPushButton>("btnStart", page, startCaption);
    c.stopButton = MakeNamed<QPushButton>("btnStop", page, stopCaption);
    // Nothing runs yet, so only Start is offered at first.
    c.stopButton->setEnabled(false);
    c.captureStateLabel = MakeNamed<QLabel>("lblCaptureState", page, "Stopped");
    c.gainLabel = MakeNamed<QLabel>("lblGain", page, "Gain");
    c.gainValueLabel = MakeNamed<QLabel>("lblGainValue", page, "1.0x");
    c.gainSlider = MakeNamed<QSlider>("trbarGain", page, Qt::Horizontal);
    // Tenths of a gain: 1 is 0.1x and 50 is 5.0x, the same range GainToSliderPosition clamps to.
    c.gainSlider->setRange(1, 50);
    c.gainSlider->setTickInterval(10);
    c.gainSlider->setTickPosition(QSlider::TicksBothSides);
    c.image = MakeNamed<PreviewImage>("image", page);

    c.writeTimer = MakeNamed<QTimer>("tmrWrite", page);
    // Set anew for every wait, to the millisecond: a coarse timer could fire a few ms early,
    // only to be set again.
    c.writeTimer->setSingleShot(true);
    c.writeTimer->setTimerType(Qt::PreciseTimer);
    c.startupTimer = MakeNamed<QTimer>("tmrStartup", page);
    c.startupTimer->setSingleShot(true);
    // Fires once, 100 ms after the controls are made; the pages fill their device list from its
    // handler rather than during construction.
    c.startupTimer->start(100);

    auto* device = new QHBoxLayout;
    device->addWidget(c.deviceLabel);
    device->addWidget(c.sourceComboBox);
    // Stretch factor 1 gives the device box the row's spare width; the gain slider below gets the
    // same in its row.
    device->addWidget(c.audioDeviceComboBox, 1);
    device->addWidget(c.refreshDevicesButton);

    auto* run = new QHBoxLayout;
    run->addWidget(c.startButton);
    run->addWidget(c.stopButton);
    run->addWidget(c.captureStateLabel);
    run->addSpacing(16);
    run->addWidget(c.gainLabel);
    run->addWidget(c.gainSlider, 1);
    run->addWidget(c.gainValueLabel);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(device);
    layout->addLayout(run);
    layout->addWidget(c.image, 1);
    return c;
}

int GainToSliderPosition(float gain) {
    // Adding 0.5 and truncating rounds half up: gain 1.26 gives 13.1, so position 13; gain 0.04
    // gives 0.9, clamped to 1 below.
    const float position = gain * 10.0f + 0.5f;
    // The settings keep the gain within 0.1..5.0; anything else (NaN included) must not reach
    // the integer conversion.
    if (!(position >= 1.0f)) return 1;
    // Gain 5.04 gives 50.9, clamped to 50.
    if (position >= 50.0f) return 50;
    return static_cast<int>(position);
}

float SliderPositionToGain(int position) {
    // The product is taken in double and narrowed, so position 13 stores the float nearest 1.3.
    return static_cast<float>(position * 0.1);
}

QString GainText(int position) {
    // The same double product as the stored gain, so label and setting agree: position 13 shows
    // "1.3x".
    return QString::asprintf("%.1fx", position * 0.1);
}
