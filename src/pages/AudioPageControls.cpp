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
    c.lblDevice = MakeNamed<QLabel>("lblDevice", page, "Device");
    c.cbSource = MakeNamed<QComboBox>("cbSource", page);
    c.cbSource->addItems({"Output (loopback)", "Input (microphone)"});
    c.cbAudioDevice = MakeNamed<QComboBox>("cbAudioDevice", page);
    c.cbAudioDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.cbAudioDevice->setMinimumContentsLength(24);
    c.btnRefreshDevices = MakeNamed<QPushButton>("btnRefreshDevices", page, "Refresh list");
    c.btnStart = MakeNamed<QPushButton>("btnStart", page, startCaption);
    c.btnStop = MakeNamed<QPushButton>("btnStop", page, stopCaption);
    c.btnStop->setEnabled(false);
    c.lblCaptureState = MakeNamed<QLabel>("lblCaptureState", page, "Stopped");
    c.lblGain = MakeNamed<QLabel>("lblGain", page, "Gain");
    c.lblGainValue = MakeNamed<QLabel>("lblGainValue", page, "1.0x");
    c.trbarGain = MakeNamed<QSlider>("trbarGain", page, Qt::Horizontal);
    c.trbarGain->setRange(1, 50);
    c.trbarGain->setTickInterval(10);
    c.trbarGain->setTickPosition(QSlider::TicksBothSides);
    c.image = MakeNamed<PreviewImage>("image", page);

    c.tmrWrite = MakeNamed<QTimer>("tmrWrite", page);
    // Set anew for every wait, to the millisecond: a coarse timer could fire a few ms early,
    // only to be set again.
    c.tmrWrite->setSingleShot(true);
    c.tmrWrite->setTimerType(Qt::PreciseTimer);
    c.tmrStartup = MakeNamed<QTimer>("tmrStartup", page);
    c.tmrStartup->setSingleShot(true);
    c.tmrStartup->start(100);

    auto* device = new QHBoxLayout;
    device->addWidget(c.lblDevice);
    device->addWidget(c.cbSource);
    device->addWidget(c.cbAudioDevice, 1);
    device->addWidget(c.btnRefreshDevices);

    auto* run = new QHBoxLayout;
    run->addWidget(c.btnStart);
    run->addWidget(c.btnStop);
    run->addWidget(c.lblCaptureState);
    run->addSpacing(16);
    run->addWidget(c.lblGain);
    run->addWidget(c.trbarGain, 1);
    run->addWidget(c.lblGainValue);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(device);
    layout->addLayout(run);
    layout->addWidget(c.image, 1);
    return c;
}

int GainToSliderPosition(float gain) {
    const float position = gain * 10.0f + 0.5f;
    // The settings keep the gain within 0.1..5.0; anything else (NaN included) must not reach
    // the integer conversion.
    if (!(position >= 1.0f)) return 1;
    if (position >= 50.0f) return 50;
    return static_cast<int>(position);
}

float SliderPositionToGain(int position) {
    return static_cast<float>(position * 0.1);
}

QString GainText(int position) {
    return QString::asprintf("%.1fx", position * 0.1);
}
