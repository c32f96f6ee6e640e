/*
 * Builds the five shared audio sliders into a caller's grid and converts between stored settings
 * values and slider positions. AddSliderRows creates each caption, slider and value label and
 * connects each slider's valueChanged to a handler that rewrites its value label. LoadSliders sets
 * each position through SetPosition, which clamps it, and then calls the handler directly, because
 * QSlider::setValue emits nothing when the value does not change. SaveSliders reads the positions
 * back. Gain is the only value that is not stored as-is: it is stored as a float factor and shown
 * in tenths.
 */
#include "app/AudioSliders.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "shell/NamedWidget.h"

using namespace AudioSliderRange;

// The position is tenths of the factor, so 15 gives "1.5x" and 5 gives "0.5x".
QString GainValueText(int position) {
    return QString::asprintf("%.1fx", position * 0.1);
}

QString IntervalValueText(int position) {
    // The rate is 1000 divided by the milliseconds in integer arithmetic, so 30 gives "30 ms (~33
    // Hz)". A position of 0 shows 0 Hz instead of dividing by zero.
    return QString::asprintf("%d ms (~%d Hz)", position, position > 0 ? 1000 / position : 0);
}

int GainToPosition(float gain) {
    // Adding 0.5 before truncating rounds halves up for positive values: 1.25 gives 12.5 + 0.5 =
    // 13. Both limits are checked before the cast, because converting a float outside int's range
    // to int is undefined.
    const float position = gain * 10.0f + 0.5f;
    if (!(position >= static_cast<float>(kGainMin))) return kGainMin;  // also not a number
    if (position >= static_cast<float>(kGainMax)) return kGainMax;
    return static_cast<int>(position);
}

float PositionToGain(int position) {
    // The product is formed in double and then narrowed, so 15 gives 1.5f. The error is far below
    // half a step, so GainToPosition turns the result back into the same position.
    return static_cast<float>(position * 0.1);
}

AudioSlidersFrame::AudioSlidersFrame(QWidget* owner) : QWidget(owner) {}

namespace {

// Every slider is horizontal, with ticks below every tickStep positions; for gain, a step of 10
// puts one tick at each whole factor.
QSlider* NewSlider(QWidget* parent, const char* name, int minimum, int maximum, int tickStep) {
    auto* slider = MakeNamed<QSlider>(name, parent, Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tickStep);
    return slider;
}

}  // namespace

// Each slider takes two grid rows: its caption spans both columns, and below it the slider sits in
// column 0 and its value label in column 1. meterFloorFormat must hold two %d for the floor's
// minimum and maximum. The value labels start empty until a handler or LoadSliders fills them.
void AudioSlidersFrame::AddSliderRows(QGridLayout* grid, int row, const char* meterFloorFormat) {
    gainLabel = MakeNamed<QLabel>("lblGain", this, "Gain");
    gainSlider = NewSlider(this, "trbarGain", kGainMin, kGainMax, 10);
    gainValueLabel = MakeNamed<QLabel>("lblGainValue", this);

    maxBrightnessLabel = MakeNamed<QLabel>(
        "lblMaxBrightness", this,
        QString::asprintf("Max brightness (%d-%d, caps per-channel value to limit current draw)",
                          kBrightnessMin, kBrightnessMax));
    maxBrightnessSlider = NewSlider(this, "trbarMaxBrightness", kBrightnessMin, kBrightnessMax, 25);
    maxBrightnessValueLabel = MakeNamed<QLabel>("lblMaxBrightnessValue", this);

    // Linux timers are fine-grained; what limits the rate is how busy the system is.
    updateIntervalLabel = MakeNamed<QLabel>(
        "lblUpdateInterval", this,
        QString::asprintf(
            "Update interval (%d-%d ms; actual rate is limited by the system's timer resolution)",
            kIntervalMin, kIntervalMax));
    updateIntervalSlider = NewSlider(this, "trbarUpdateInterval", kIntervalMin, kIntervalMax, 5);
    updateIntervalValueLabel = MakeNamed<QLabel>("lblUpdateIntervalValue", this);

    meterFloorLabel = MakeNamed<QLabel>("lblMeterFloor", this,
                                        QString::asprintf(meterFloorFormat, kFloorMin, kFloorMax));
    meterFloorSlider = NewSlider(this, "trbarMeterFloor", kFloorMin, kFloorMax, 10);
    meterFloorValueLabel = MakeNamed<QLabel>("lblMeterFloorValue", this);

    smoothingLabel = MakeNamed<QLabel>(
        "lblSmoothing", this,
        QString::asprintf("Smoothing (%d-%d%%; higher = smoother but slower to rise/fall)",
                          kSmoothingMin, kSmoothingMax));
    smoothingSlider = NewSlider(this, "trbarSmoothing", kSmoothingMin, kSmoothingMax, 10);
    smoothingValueLabel = MakeNamed<QLabel>("lblSmoothingValue", this);

    const struct {
        QLabel* caption;
        QSlider* slider;
        QLabel* value;
    } rows[] = {
        {gainLabel, gainSlider, gainValueLabel},
        {maxBrightnessLabel, maxBrightnessSlider, maxBrightnessValueLabel},
        {updateIntervalLabel, updateIntervalSlider, updateIntervalValueLabel},
        {meterFloorLabel, meterFloorSlider, meterFloorValueLabel},
        {smoothingLabel, smoothingSlider, smoothingValueLabel},
    };
    // row advances twice per entry, so the five sliders fill rows row through row + 9, and the
    // caller's rowCount() afterwards points past them.
    for (const auto& r : rows) {
        r.caption->setWordWrap(true);
        r.value->setMinimumWidth(90);
        grid->addWidget(r.caption, row++, 0, 1, 2);
        grid->addWidget(r.slider, row, 0);
        grid->addWidget(r.value, row++, 1);
    }

    // The handlers read the slider's value themselves instead of taking the signal's argument,
    // which lets LoadSliders call them with no value.
    connect(gainSlider, &QSlider::valueChanged, this, &AudioSlidersFrame::onGainChanged);
    connect(maxBrightnessSlider, &QSlider::valueChanged, this,
            &AudioSlidersFrame::onMaxBrightnessChanged);
    connect(updateIntervalSlider, &QSlider::valueChanged, this,
            &AudioSlidersFrame::onUpdateIntervalChanged);
    connect(meterFloorSlider, &QSlider::valueChanged, this,
            &AudioSlidersFrame::onMeterFloorChanged);
    connect(smoothingSlider, &QSlider::valueChanged, this, &AudioSlidersFrame::onSmoothingChanged);
}

void AudioSlidersFrame::onGainChanged() {
    gainValueLabel->setText(GainValueText(gainSlider->value()));
}

void AudioSlidersFrame::onMaxBrightnessChanged() {
    maxBrightnessValueLabel->setText(QString::asprintf("%d", maxBrightnessSlider->value()));
}

void AudioSlidersFrame::onUpdateIntervalChanged() {
    updateIntervalValueLabel->setText(IntervalValueText(updateIntervalSlider->value()));
}

void AudioSlidersFrame::onMeterFloorChanged() {
    meterFloorValueLabel->setText(QString::asprintf("%d dB", meterFloorSlider->value()));
}

void AudioSlidersFrame::onSmoothingChanged() {
    smoothingValueLabel->setText(QString::asprintf("%d%%", smoothingSlider->value()));
}

void AudioSlidersFrame::SetPosition(QSlider* slider, long long value) {
    // The clamp is done in long long so a stored unsigned value, or one far out of range, cannot
    // wrap when it is narrowed to int. For example, a stored brightness above the maximum puts the
    // slider at its maximum.
    slider->setValue(
        static_cast<int>(std::clamp<long long>(value, slider->minimum(), slider->maximum())));
}

int AudioSlidersFrame::Position(const QSlider* slider) {
    return slider->value();
}
