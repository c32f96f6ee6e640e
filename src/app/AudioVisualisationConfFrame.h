#pragma once

#include "app/AudioSliders.h"
#include "settings/Settings.h"

class QCheckBox;
class QComboBox;

// Edits the VU meter page's settings record.
class TfraAudioVisualisationConf : public AudioSlidersFrame {
    Q_OBJECT
public:
    // `conf` must outlive the frame.
    TfraAudioVisualisationConf(QWidget* owner, AudioVisualisationConf* conf);

    void Load();
    void Save();

    void chbStereoSeparateClick();

private:
    AudioVisualisationConf* conf;

    QCheckBox* chbStereoSeparate = nullptr;
    QComboBox* cbStereoDirection = nullptr;
    QCheckBox* chbAutoStart = nullptr;
    QCheckBox* chbPeakDetect = nullptr;
};
