#pragma once

#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QSlider;

// Ranges shared by the two audio pages' settings; the captions are formatted from them.
namespace AudioSliderRange {
inline constexpr int kGainMin = 1;  // slider positions, tenths of the gain factor
inline constexpr int kGainMax = 50;
inline constexpr int kBrightnessMin = 2;
inline constexpr int kBrightnessMax = 255;
inline constexpr int kIntervalMin = 15;
inline constexpr int kIntervalMax = 100;
inline constexpr int kFloorMin = -80;
inline constexpr int kFloorMax = -10;
inline constexpr int kSmoothingMin = 0;
inline constexpr int kSmoothingMax = 95;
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
