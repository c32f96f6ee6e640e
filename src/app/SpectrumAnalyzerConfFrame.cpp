/*
 * Builds the spectrum analyzer settings frame: three check boxes, an LEDs-per-band edit, a
 * frequency range pair and the slider rows from `AudioSlidersFrame`. `Load` copies `conf` into the
 * widgets and `Save` copies them back. In `Save`, the numbers are written only when they pass
 * their range checks.
 */
#include "app/SpectrumAnalyzerConfFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "common/StrToIntDef.h"

namespace {

// Parses the edit's text through `StrToIntDef`, passing -1 as its default. `Save` then tells it
// apart from a typed number by its range checks alone.
int ParsedOrMinusOne(const QLineEdit* edit) {
    return StrToIntDef(edit->text().toStdString(), -1);
}

}  // namespace

// `conf` is kept as a raw pointer that every `Load` and `Save` dereferences, so it must stay valid
// while they can be called.
TfraSpectrumAnalyzerConf::TfraSpectrumAnalyzerConf(QWidget* owner, SpectrumAnalyzerConf* conf)
    : AudioSlidersFrame(owner), conf(conf) {
    setObjectName("fraSpectrumAnalyzerConf");

    chbAutoStart = new QCheckBox("Start audio capture automatically at application startup", this);
    chbAutoStart->setObjectName("chbAutoStart");
    chbPeakDetect =
        new QCheckBox("Show peak-hold marker (reserves the top LED of each band)", this);
    chbPeakDetect->setObjectName("chbPeakDetect");
    chbAlternateDirection = new QCheckBox(
        "Alternate bar direction on every other band (serpentine-wired LED matrix)", this);
    chbAlternateDirection->setObjectName("chbAlternateDirection");

    lblLedsPerBand = new QLabel("LEDs per band", this);
    lblLedsPerBand->setObjectName("lblLedsPerBand");
    edLedsPerBand = new QLineEdit(this);
    edLedsPerBand->setObjectName("edLedsPerBand");
    // The range shown is built from the same constants that `Save` checks against.
    edLedsPerBand->setToolTip(
        QString::asprintf("LEDs per band (%d-%d)", kLedsPerBandMin, kLedsPerBandMax));

    lblFreqRange = new QLabel("Frequency range", this);
    lblFreqRange->setObjectName("lblFreqRange");
    const QString freqTip =
        QString::asprintf("Lowest band start / highest band end (%d-%d Hz)", kFreqMin, kFreqMax);
    edMinFreq = new QLineEdit(this);
    edMinFreq->setObjectName("edMinFreq");
    edMinFreq->setToolTip(freqTip);
    lblFreqDash = new QLabel("-", this);
    lblFreqDash->setObjectName("lblFreqDash");
    edMaxFreq = new QLineEdit(this);
    edMaxFreq->setObjectName("edMaxFreq");
    edMaxFreq->setToolTip(freqTip);
    lblFreqUnit = new QLabel("Hz", this);
    lblFreqUnit->setObjectName("lblFreqUnit");

    for (QLineEdit* edit : {edLedsPerBand, edMinFreq, edMaxFreq}) edit->setMaximumWidth(70);

    // Rows 0 to 2 hold the check boxes across both columns, row 3 the nested grid of numbers, and
    // the slider rows start at row 4.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(chbAutoStart, 0, 0, 1, 2);
    grid->addWidget(chbPeakDetect, 1, 0, 1, 2);
    grid->addWidget(chbAlternateDirection, 2, 0, 1, 2);

    auto* numbers = new QGridLayout;
    numbers->addWidget(lblLedsPerBand, 0, 0);
    numbers->addWidget(edLedsPerBand, 0, 1);
    numbers->addWidget(lblFreqRange, 1, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(edMinFreq);
    range->addWidget(lblFreqDash);
    range->addWidget(edMaxFreq);
    range->addWidget(lblFreqUnit);
    // The stretch keeps the two frequency edits and their labels packed at the left.
    range->addStretch(1);
    numbers->addLayout(range, 1, 1);
    numbers->setColumnStretch(1, 1);
    grid->addLayout(numbers, 3, 0, 1, 2);

    // The label format carries two %d for `AddSliderRows` to fill.
    AddSliderRows(grid, 4, "Meter floor (%d..%d dB; band level mapped to the bottom of the bar)");
    // An empty stretching row after the last one pushes the content to the top of the frame.
    grid->setRowStretch(grid->rowCount(), 1);
}

// Overwrites whatever was typed with the stored values.
void TfraSpectrumAnalyzerConf::Load() {
    chbAutoStart->setChecked(conf->autoStart);
    chbPeakDetect->setChecked(conf->peakDetect);
    chbAlternateDirection->setChecked(conf->alternateDirection);
    edLedsPerBand->setText(QString::number(conf->ledsPerBand));
    edMinFreq->setText(QString::number(conf->minFreqHz));
    edMaxFreq->setText(QString::number(conf->maxFreqHz));
    LoadSliders(*conf);
}

// Check boxes are always copied. A number that fails its check leaves the stored value in place,
// without any message.
void TfraSpectrumAnalyzerConf::Save() {
    conf->autoStart = chbAutoStart->isChecked();
    conf->peakDetect = chbPeakDetect->isChecked();
    conf->alternateDirection = chbAlternateDirection->isChecked();

    const int ledsPerBand = ParsedOrMinusOne(edLedsPerBand);
    if (ledsPerBand >= kLedsPerBandMin && ledsPerBand <= kLedsPerBandMax) {
        conf->ledsPerBand = static_cast<unsigned>(ledsPerBand);
    }

    const int minFreq = ParsedOrMinusOne(edMinFreq);
    const int maxFreq = ParsedOrMinusOne(edMaxFreq);
    // The two frequencies are written together or not at all. Since min < max, the range checks
    // also keep min below `kFreqMax` and max above `kFreqMin`. Example: typing 20 and 20 fails min
    // < max, and neither value is written.
    if (minFreq >= kFreqMin && maxFreq <= kFreqMax && minFreq < maxFreq) {
        conf->minFreqHz = static_cast<unsigned>(minFreq);
        conf->maxFreqHz = static_cast<unsigned>(maxFreq);
    }

    // The slider values are copied last, whatever happened to the numbers above.
    SaveSliders(*conf);
}
