#include "app/AudioSliders.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "shell/NamedWidget.h"

using namespace AudioSliderRange;

QString GainValueText(int position) {
    return QString::asprintf("%.1fx", position * 0.1);
}

QString IntervalValueText(int position) {
    return QString::asprintf("%d ms (~%d Hz)", position, position > 0 ? 1000 / position : 0);
}

int GainToPosition(float gain) {
    const float position = gain * 10.0f + 0.5f;
    if (!(position >= static_cast<float>(kGainMin))) return kGainMin;  // also not a number
    if (position >= static_cast<float>(kGainMax)) return kGainMax;
    return static_cast<int>(position);
}

float PositionToGain(int position) {
    return static_cast<float>(position * 0.1);
}

AudioSlidersFrame::AudioSlidersFrame(QWidget* owner) : QWidget(owner) {}

namespace {

QSlider* NewSlider(QWidget* parent, const char* name, int minimum, int maximum, int tickStep) {
    auto* slider = MakeNamed<QSlider>(name, parent, Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tickStep);
    return slider;
}

}  // namespace

void AudioSlidersFrame::AddSliderRows(QGridLayout* grid, int row, const char* meterFloorFormat) {
    lblGain = MakeNamed<QLabel>("lblGain", this, "Gain");
    trbarGain = NewSlider(this, "trbarGain", kGainMin, kGainMax, 10);
    lblGainValue = MakeNamed<QLabel>("lblGainValue", this);

    lblMaxBrightness = MakeNamed<QLabel>(
        "lblMaxBrightness", this,
        QString::asprintf("Max brightness (%d-%d, caps per-channel value to limit current draw)",
                          kBrightnessMin, kBrightnessMax));
    trbarMaxBrightness = NewSlider(this, "trbarMaxBrightness", kBrightnessMin, kBrightnessMax, 25);
    lblMaxBrightnessValue = MakeNamed<QLabel>("lblMaxBrightnessValue", this);

    // Linux timers are fine-grained; what limits the rate is how busy the system is.
    lblUpdateInterval = MakeNamed<QLabel>(
        "lblUpdateInterval", this,
        QString::asprintf(
            "Update interval (%d-%d ms; actual rate is limited by the system's timer resolution)",
            kIntervalMin, kIntervalMax));
    trbarUpdateInterval = NewSlider(this, "trbarUpdateInterval", kIntervalMin, kIntervalMax, 5);
    lblUpdateIntervalValue = MakeNamed<QLabel>("lblUpdateIntervalValue", this);

    lblMeterFloor = MakeNamed<QLabel>("lblMeterFloor", this,
                                      QString::asprintf(meterFloorFormat, kFloorMin, kFloorMax));
    trbarMeterFloor = NewSlider(this, "trbarMeterFloor", kFloorMin, kFloorMax, 10);
    lblMeterFloorValue = MakeNamed<QLabel>("lblMeterFloorValue", this);

    lblSmoothing = MakeNamed<QLabel>(
        "lblSmoothing", this,
        QString::asprintf("Smoothing (%d-%d%%; higher = smoother but slower to rise/fall)",
                          kSmoothingMin, kSmoothingMax));
    trbarSmoothing = NewSlider(this, "trbarSmoothing", kSmoothingMin, kSmoothingMax, 10);
    lblSmoothingValue = MakeNamed<QLabel>("lblSmoothingValue", this);

    const struct {
        QLabel* caption;
        QSlider* slider;
        QLabel* value;
    } rows[] = {
        {lblGain, trbarGain, lblGainValue},
        {lblMaxBrightness, trbarMaxBrightness, lblMaxBrightnessValue},
        {lblUpdateInterval, trbarUpdateInterval, lblUpdateIntervalValue},
        {lblMeterFloor, trbarMeterFloor, lblMeterFloorValue},
        {lblSmoothing, trbarSmoothing, lblSmoothingValue},
    };
    for (const auto& r : rows) {
        r.caption->setWordWrap(true);
        r.value->setMinimumWidth(90);
        grid->addWidget(r.caption, row++, 0, 1, 2);
        grid->addWidget(r.slider, row, 0);
        grid->addWidget(r.value, row++, 1);
    }

    connect(trbarGain, &QSlider::valueChanged, this, &AudioSlidersFrame::trbarGainChange);
    connect(trbarMaxBrightness, &QSlider::valueChanged, this,
            &AudioSlidersFrame::trbarMaxBrightnessChange);
    connect(trbarUpdateInterval, &QSlider::valueChanged, this,
            &AudioSlidersFrame::trbarUpdateIntervalChange);
    connect(trbarMeterFloor, &QSlider::valueChanged, this,
            &AudioSlidersFrame::trbarMeterFloorChange);
    connect(trbarSmoothing, &QSlider::valueChanged, this, &AudioSlidersFrame::trbarSmoothingChange);
}

void AudioSlidersFrame::trbarGainChange() {
    lblGainValue->setText(GainValueText(trbarGain->value()));
}

void AudioSlidersFrame::trbarMaxBrightnessChange() {
    lblMaxBrightnessValue->setText(QString::asprintf("%d", trbarMaxBrightness->value()));
}

void AudioSlidersFrame::trbarUpdateIntervalChange() {
    lblUpdateIntervalValue->setText(IntervalValueText(trbarUpdateInterval->value()));
}

void AudioSlidersFrame::trbarMeterFloorChange() {
    lblMeterFloorValue->setText(QString::asprintf("%d dB", trbarMeterFloor->value()));
}

void AudioSlidersFrame::trbarSmoothingChange() {
    lblSmoothingValue->setText(QString::asprintf("%d%%", trbarSmoothing->value()));
}

void AudioSlidersFrame::SetPosition(QSlider* slider, long long value) {
    slider->setValue(
        static_cast<int>(std::clamp<long long>(value, slider->minimum(), slider->maximum())));
}

int AudioSlidersFrame::Position(const QSlider* slider) {
    return slider->value();
}
