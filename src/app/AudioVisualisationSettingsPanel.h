#pragma once

#include "app/AudioSliders.h"
#include "settings/Settings.h"

class QCheckBox;
class QComboBox;

// Edits the VU meter page's settings record.
class AudioVisualisationSettingsPanel : public AudioSlidersFrame {
    Q_OBJECT
public:
    // `conf` must outlive the frame.
    AudioVisualisationSettingsPanel(QWidget* owner, AudioVisualisationConf* conf);

    void Load();
    void Save();

    void onStereoSeparateClicked();

private:
    AudioVisualisationConf* conf;

    QCheckBox* stereoSeparateCheckBox = nullptr;
    QComboBox* stereoDirectionComboBox = nullptr;
    QCheckBox* autoStartCheckBox = nullptr;
    QCheckBox* peakDetectCheckBox = nullptr;
};
