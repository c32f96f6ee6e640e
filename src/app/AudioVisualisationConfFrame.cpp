/*
 * Edits the VU meter page's settings record: stereo, autostart and peak-hold checkboxes sit above
 * the shared slider rows. Load copies the record into the widgets and Save copies them back, so
 * the record is unchanged until Save runs; conf must be valid at both calls. The direction combo
 * is enabled only while stereo separation is checked, both after Load and after a user click.
 */
#include "app/AudioVisualisationConfFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

TfraAudioVisualisationConf::TfraAudioVisualisationConf(QWidget* owner, AudioVisualisationConf* conf)
    : AudioSlidersFrame(owner), conf(conf) {
    setObjectName("fraAudioVisualisationConf");

    chbStereoSeparate = new QCheckBox(
        "Separate left/right channels (half the strip each) instead of mixing them", this);
    chbStereoSeparate->setObjectName("chbStereoSeparate");
    cbStereoDirection = new QComboBox(this);
    cbStereoDirection->setObjectName("cbStereoDirection");
    cbStereoDirection->addItems(
        {"Default (left inward, right outward)", "Outward from center", "Inward to center"});
    chbAutoStart = new QCheckBox("Start audio capture automatically at application startup", this);
    chbAutoStart->setObjectName("chbAutoStart");
    chbPeakDetect = new QCheckBox("Show peak-hold marker (reserves the top LED for it)", this);
    chbPeakDetect->setObjectName("chbPeakDetect");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(chbStereoSeparate, 0, 0, 1, 2);
    grid->addWidget(cbStereoDirection, 1, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(chbAutoStart, 2, 0, 1, 2);
    grid->addWidget(chbPeakDetect, 3, 0, 1, 2);
    // The sliders start at grid row 4, below the four rows used by the checkboxes and the combo;
    // the format's two %d receive the floor range.
    AddSliderRows(grid, 4, "Meter floor (%d..%d dB; loudness mapped to the bottom of the bar)");
    // A stretching empty row after the last slider keeps the rows packed at the top when the frame
    // is taller than its content.
    grid->setRowStretch(grid->rowCount(), 1);

    connect(chbStereoSeparate, &QCheckBox::clicked, this,
            &TfraAudioVisualisationConf::chbStereoSeparateClick);
}

void TfraAudioVisualisationConf::Load() {
    LoadSliders(*conf);
    chbStereoSeparate->setChecked(conf->stereoSeparate);
    // An index past the list selects nothing, and then Save keeps the stored direction.
    cbStereoDirection->setCurrentIndex(conf->stereoDirection <
                                               static_cast<unsigned>(cbStereoDirection->count())
                                           ? static_cast<int>(conf->stereoDirection)
                                           : -1);
    // Set from the stored flag here because setChecked does not emit clicked, so the click handler
    // does not run during Load.
    cbStereoDirection->setEnabled(conf->stereoSeparate);
    chbAutoStart->setChecked(conf->autoStart);
    chbPeakDetect->setChecked(conf->peakDetect);
}

void TfraAudioVisualisationConf::Save() {
    conf->stereoSeparate = chbStereoSeparate->isChecked();
    conf->autoStart = chbAutoStart->isChecked();
    conf->peakDetect = chbPeakDetect->isChecked();
    // A disabled combo still holds its index, so the direction is saved even while separation is
    // off.
    if (cbStereoDirection->currentIndex() >= 0) {
        conf->stereoDirection = static_cast<unsigned>(cbStereoDirection->currentIndex());
    }
    // SaveSliders turns the gain position back into a factor and stores the other four positions
    // unchanged.
    SaveSliders(*conf);
}

void TfraAudioVisualisationConf::chbStereoSeparateClick() {
    // Connected to clicked, which Qt emits only for user toggles, so this keeps the combo in step
    // only after Load has set its first state.
    cbStereoDirection->setEnabled(chbStereoSeparate->isChecked());
}
