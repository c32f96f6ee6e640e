#pragma once

#include "app/AudioSliders.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Edits the spectrum analyzer page's settings record.
class SpectrumAnalyzerSettingsPanel : public AudioSlidersFrame {
    Q_OBJECT
public:
    static constexpr int kLedsPerBandMin = SettingFor("spectrumAnalyzer.ledsPerBand").Minimum();
    static constexpr int kLedsPerBandMax = SettingFor("spectrumAnalyzer.ledsPerBand").Maximum();
    static constexpr int kFreqMin = SettingFor("spectrumAnalyzer.minFreqHz").Minimum();
    static constexpr int kFreqMax = SettingFor("spectrumAnalyzer.maxFreqHz").Maximum();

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
