#pragma once

#include "app/AudioSliders.h"
#include "settings/Settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Edits the spectrum analyzer page's settings record.
class SpectrumAnalyzerSettingsPanel : public AudioSlidersFrame {
    Q_OBJECT
public:
    static constexpr int kLedsPerBandMin = 1;
    static constexpr int kLedsPerBandMax = 128;
    static constexpr int kFreqMin = 20;
    static constexpr int kFreqMax = 20000;

    // `conf` must outlive the frame.
    SpectrumAnalyzerSettingsPanel(QWidget* owner, SpectrumAnalyzerConf* conf);

    void Load();
    // Typed numbers outside their ranges are ignored; the two frequencies are taken only as a
    // pair that forms a valid range.
    void Save();

private:
    SpectrumAnalyzerConf* conf;

    QCheckBox* autoStartCheckBox = nullptr;
    QCheckBox* peakDetectCheckBox = nullptr;
    QCheckBox* alternateDirectionCheckBox = nullptr;
    QLabel* ledsPerBandLabel = nullptr;
    QLineEdit* ledsPerBandEdit = nullptr;
    QLabel* freqRangeLabel = nullptr;
    QLineEdit* minFreqEdit = nullptr;
    QLabel* freqDashLabel = nullptr;
    QLineEdit* maxFreqEdit = nullptr;
    QLabel* freqUnitLabel = nullptr;
};
