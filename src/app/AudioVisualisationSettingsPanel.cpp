/*
 * Settings panel for the VU meter page's record, holding stereo, autostart and peak-hold controls
 * above the shared slider rows. Load fills the widgets from the record and Save writes them back,
 * so the user's edits reach the record only through Save, and conf must stay valid for both. The
 * direction combo is usable only while stereo separation is checked; Load sets that from the
 * record, and the click handler keeps it current afterwards.
 */
#include "app/AudioVisualisationSettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

AudioVisualisationSettingsPanel::AudioVisualisationSettingsPanel(QWidget* owner,
                                                                 AudioVisualisationConf* conf)
    : AudioSlidersFrame(owner), conf(conf) {
    setObjectName("fraAudioVisualisationConf");

    stereoSeparateCheckBox = new QCheckBox(
        "Separate left/right channels (half the strip each) instead of mixing them", this);
    stereoSeparateCheckBox->setObjectName("chbStereoSeparate");
    stereoDirectionComboBox = new QComboBox(this);
    stereoDirectionComboBox->setObjectName("cbStereoDirection");
    stereoDirectionComboBox->addItems(
        {"Default (left inward, right outward)", "Outward from center", "Inward to center"});
    autoStartCheckBox =
        new QCheckBox("Start audio capture automatically at application startup", this);
    autoStartCheckBox->setObjectName("chbAutoStart");
    peakDetectCheckBox = new QCheckBox("Show peak-hold marker (reserves the top LED for it)", this);
    peakDetectCheckBox->setObjectName("chbPeakDetect");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(stereoSeparateCheckBox, 0, 0, 1, 2);
    grid->addWidget(stereoDirectionComboBox, 1, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(autoStartCheckBox, 2, 0, 1, 2);
    grid->addWidget(peakDetectCheckBox, 3, 0, 1, 2);
    // The shared rows are placed from grid row 4 on, since rows 0 to 3 hold the checkboxes and the
    // combo; the two %d in the format receive the floor's limits.
    AddSliderRows(grid, 4, "Meter floor (%d..%d dB; loudness mapped to the bottom of the bar)");
    // The empty stretching row below the sliders takes up any spare height, so the controls stay
    // together at the top.
    grid->setRowStretch(grid->rowCount(), 1);

    connect(stereoSeparateCheckBox, &QCheckBox::clicked, this,
            &AudioVisualisationSettingsPanel::onStereoSeparateClicked);
}

void AudioVisualisationSettingsPanel::Load() {
    LoadSliders(*conf);
    stereoSeparateCheckBox->setChecked(conf->stereoSeparate);
    // An index past the list selects nothing, and then Save keeps the stored direction.
    stereoDirectionComboBox->setCurrentIndex(
        conf->stereoDirection < static_cast<unsigned>(stereoDirectionComboBox->count())
            ? static_cast<int>(conf->stereoDirection)
            : -1);
    // The enabled state must be set here from the stored flag: setChecked does not emit clicked,
    // so onStereoSeparateClicked is not called during Load.
    stereoDirectionComboBox->setEnabled(conf->stereoSeparate);
    autoStartCheckBox->setChecked(conf->autoStart);
    peakDetectCheckBox->setChecked(conf->peakDetect);
}

void AudioVisualisationSettingsPanel::Save() {
    conf->stereoSeparate = stereoSeparateCheckBox->isChecked();
    conf->autoStart = autoStartCheckBox->isChecked();
    conf->peakDetect = peakDetectCheckBox->isChecked();
    // The index survives while the combo is disabled, so a chosen direction is kept even with
    // separation turned off.
    if (stereoDirectionComboBox->currentIndex() >= 0) {
        conf->stereoDirection = static_cast<unsigned>(stereoDirectionComboBox->currentIndex());
    }
    // Gain goes back from tenths to a factor; brightness, interval, floor and smoothing are stored
    // as their raw positions.
    SaveSliders(*conf);
}

void AudioVisualisationSettingsPanel::onStereoSeparateClicked() {
    // Runs only on a user click, because clicked is not emitted by setChecked.
    stereoDirectionComboBox->setEnabled(stereoSeparateCheckBox->isChecked());
}
