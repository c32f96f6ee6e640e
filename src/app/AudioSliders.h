#pragma once

#include <QString>
#include <QWidget>

#include "settings/SettingsTable.h"

class QGridLayout;
class QLabel;
class QSlider;

// The slider ranges, from the ranges both audio pages' settings share; the captions are
// formatted from them.
namespace AudioSliderRange {
// Slider positions are tenths of the gain factor.
inline constexpr int kGainMin = static_cast<int>(SharedRange::kGain.minimum * 10 + 0.5);
inline constexpr int kGainMax = static_cast<int>(SharedRange::kGain.maximum * 10 + 0.5);
inline constexpr int kBrightnessMin = static_cast<int>(SharedRange::kMaxBrightness.minimum);
inline constexpr int kBrightnessMax = static_cast<int>(SharedRange::kMaxBrightness.maximum);
inline constexpr int kIntervalMin = static_cast<int>(SharedRange::kUpdateIntervalMs.minimum);
inline constexpr int kIntervalMax = static_cast<int>(SharedRange::kUpdateIntervalMs.maximum);
inline constexpr int kFloorMin = static_cast<int>(SharedRange::kMeterFloorDb.minimum);
inline constexpr int kFloorMax = static_cast<int>(SharedRange::kMeterFloorDb.maximum);
inline constexpr int kSmoothingMin = static_cast<int>(SharedRange::kSmoothingPct.minimum);
inline constexpr int kSmoothingMax = static_cast<int>(SharedRange::kSmoothingPct.maximum);
}  // namespace AudioSliderRange

// The texts beside the sliders, in units.
QString GainValueText(int position);      // "1.5x" for position 15
QString IntervalValueText(int position);  // "25 ms (~40 Hz)"
// Slider position for a gain factor: tenths, rounded half up, held within the slider's range
// (a value far outside, or not a number, must not overflow the conversion).
int GainToPosition(float gain);
float PositionToGain(int position);

// The five sliders both audio frames have (gain, brightness cap, update interval, meter floor,
// smoothing), each with a caption above and a label showing its value beside it.
class AudioSlidersFrame : public QWidget {
    Q_OBJECT
public:
    void onGainChanged();
    void onMaxBrightnessChanged();
    void onUpdateIntervalChanged();
    void onMeterFloorChanged();
    void onSmoothingChanged();

protected:
    explicit AudioSlidersFrame(QWidget* owner);

    // Puts the rows into `grid` from `row` on; the meter floor caption differs between pages.
    void AddSliderRows(QGridLayout* grid, int row, const char* meterFloorFormat);

    template <typename Conf>
    void LoadSliders(const Conf& conf);
    template <typename Conf>
    void SaveSliders(Conf& conf) const;

    QLabel* gainLabel = nullptr;
    QSlider* gainSlider = nullptr;
    QLabel* gainValueLabel = nullptr;
    QLabel* maxBrightnessLabel = nullptr;
    QSlider* maxBrightnessSlider = nullptr;
    QLabel* maxBrightnessValueLabel = nullptr;
    QLabel* updateIntervalLabel = nullptr;
    QSlider* updateIntervalSlider = nullptr;
    QLabel* updateIntervalValueLabel = nullptr;
    QLabel* meterFloorLabel = nullptr;
    QSlider* meterFloorSlider = nullptr;
    QLabel* meterFloorValueLabel = nullptr;
    QLabel* smoothingLabel = nullptr;
    QSlider* smoothingSlider = nullptr;
    QLabel* smoothingValueLabel = nullptr;

private:
    // Sets a slider from a stored value of any integer type, held within the slider's range.
    static void SetPosition(QSlider* slider, long long value);
    static int Position(const QSlider* slider);
};

template <typename Conf>
void AudioSlidersFrame::LoadSliders(const Conf& conf) {
    SetPosition(gainSlider, GainToPosition(conf.gain));
    onGainChanged();
    SetPosition(maxBrightnessSlider, conf.maxBrightness);
    onMaxBrightnessChanged();
    SetPosition(updateIntervalSlider, conf.updateIntervalMs);
    onUpdateIntervalChanged();
    SetPosition(meterFloorSlider, conf.meterFloorDb);
    onMeterFloorChanged();
    SetPosition(smoothingSlider, conf.smoothingPct);
    onSmoothingChanged();
}

template <typename Conf>
void AudioSlidersFrame::SaveSliders(Conf& conf) const {
    conf.gain = PositionToGain(Position(gainSlider));
    conf.maxBrightness = static_cast<unsigned>(Position(maxBrightnessSlider));
    conf.updateIntervalMs = static_cast<unsigned>(Position(updateIntervalSlider));
    conf.meterFloorDb = Position(meterFloorSlider);
    conf.smoothingPct = static_cast<unsigned>(Position(smoothingSlider));
}
