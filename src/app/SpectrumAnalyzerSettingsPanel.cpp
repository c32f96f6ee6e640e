/*
 * Builds the spectrum analyzer settings panel: three check boxes, an LEDs-per-band edit, two
 * frequency edits and the slider rows from `AudioSlidersFrame`. `Load` fills the widgets from
 * `conf`. `Save` writes them back, keeping a stored number whenever the typed one fails its check.
 * The object names given to the widgets stay fixed, so other code can look them up by name.
 */
#include "app/SpectrumAnalyzerSettingsPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "common/StrToIntDef.h"

namespace {

// Parses the edit's text with `StrToIntDef`, passing -1 as its default. `Save` relies on its range
// checks alone to turn down that value as well as any typed number outside the range.
int ParsedOrMinusOne(const QLineEdit* edit) {
    return StrToIntDef(edit->text().toStdString(), -1);
}

}  // namespace

// `conf` is not owned; the header requires it to outlive the panel, because `Load` and `Save`
// dereference it.
SpectrumAnalyzerSettingsPanel::SpectrumAnalyzerSettingsPanel(QWidget* owner,
                                                             SpectrumAnalyzerConf* conf)
    : AudioSlidersFrame(owner), conf(conf) {
    setObjectName("fraSpectrumAnalyzerConf");

    autoStartCheckBox =
        new QCheckBox("Start audio capture automatically at application startup", this);
    autoStartCheckBox->setObjectName("chbAutoStart");
    peakDetectCheckBox =
        new QCheckBox("Show peak-hold marker (reserves the top LED of each band)", this);
    peakDetectCheckBox->setObjectName("chbPeakDetect");
    alternateDirectionCheckBox = new QCheckBox(
        "Alternate bar direction on every other band (serpentine-wired LED matrix)", this);
    alternateDirectionCheckBox->setObjectName("chbAlternateDirection");

    ledsPerBandLabel = new QLabel("LEDs per band", this);
    ledsPerBandLabel->setObjectName("lblLedsPerBand");
    ledsPerBandEdit = new QLineEdit(this);
    ledsPerBandEdit->setObjectName("edLedsPerBand");
    // The tool tip shows the same bounds that `Save` checks against.
    ledsPerBandEdit->setToolTip(
        QString::asprintf("LEDs per band (%d-%d)", kLedsPerBandMin, kLedsPerBandMax));

    freqRangeLabel = new QLabel("Frequency range", this);
    freqRangeLabel->setObjectName("lblFreqRange");
    const QString freqTip =
        QString::asprintf("Lowest band start / highest band end (%d-%d Hz)", kFreqMin, kFreqMax);
    minFreqEdit = new QLineEdit(this);
    minFreqEdit->setObjectName("edMinFreq");
    minFreqEdit->setToolTip(freqTip);
    freqDashLabel = new QLabel("-", this);
    freqDashLabel->setObjectName("lblFreqDash");
    maxFreqEdit = new QLineEdit(this);
    maxFreqEdit->setObjectName("edMaxFreq");
    maxFreqEdit->setToolTip(freqTip);
    freqUnitLabel = new QLabel("Hz", this);
    freqUnitLabel->setObjectName("lblFreqUnit");

    // Caps the width of all three number edits at 70 pixels.
    for (QLineEdit* edit : {ledsPerBandEdit, minFreqEdit, maxFreqEdit}) edit->setMaximumWidth(70);

    // Rows 0 to 2 hold the check boxes across both columns, row 3 the nested grid of numbers, and
    // the slider rows start at row 4.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(autoStartCheckBox, 0, 0, 1, 2);
    grid->addWidget(peakDetectCheckBox, 1, 0, 1, 2);
    grid->addWidget(alternateDirectionCheckBox, 2, 0, 1, 2);

    auto* numbers = new QGridLayout;
    numbers->addWidget(ledsPerBandLabel, 0, 0);
    numbers->addWidget(ledsPerBandEdit, 0, 1);
    numbers->addWidget(freqRangeLabel, 1, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(minFreqEdit);
    range->addWidget(freqDashLabel);
    range->addWidget(maxFreqEdit);
    range->addWidget(freqUnitLabel);
    // The stretch keeps the frequency edits and their labels at the left.
    range->addStretch(1);
    numbers->addLayout(range, 1, 1);
    // Column 1 takes the spare width, so the labels in column 0 stay narrow.
    numbers->setColumnStretch(1, 1);
    grid->addLayout(numbers, 3, 0, 1, 2);

    // `AddSliderRows` fills the two %d in the label format.
    AddSliderRows(grid, 4, "Meter floor (%d..%d dB; band level mapped to the bottom of the bar)");
    // A stretching row after the last one keeps the content at the top.
    grid->setRowStretch(grid->rowCount(), 1);
}

// Text typed since the last `Load` or `Save` is replaced by the stored values.
void SpectrumAnalyzerSettingsPanel::Load() {
    autoStartCheckBox->setChecked(conf->autoStart);
    peakDetectCheckBox->setChecked(conf->peakDetect);
    alternateDirectionCheckBox->setChecked(conf->alternateDirection);
    ledsPerBandEdit->setText(QString::number(conf->ledsPerBand));
    minFreqEdit->setText(QString::number(conf->minFreqHz));
    maxFreqEdit->setText(QString::number(conf->maxFreqHz));
    LoadSliders(*conf);
}

// Check boxes are copied as they are. Numbers are written only when they pass their checks;
// otherwise the stored value stays, with no message.
void SpectrumAnalyzerSettingsPanel::Save() {
    conf->autoStart = autoStartCheckBox->isChecked();
    conf->peakDetect = peakDetectCheckBox->isChecked();
    conf->alternateDirection = alternateDirectionCheckBox->isChecked();

    const int ledsPerBand = ParsedOrMinusOne(ledsPerBandEdit);
    // Example: text that does not parse becomes -1 and is not written unless it passes this range
    // check.
    if (ledsPerBand >= kLedsPerBandMin && ledsPerBand <= kLedsPerBandMax) {
        conf->ledsPerBand = static_cast<unsigned>(ledsPerBand);
    }

    const int minFreq = ParsedOrMinusOne(minFreqEdit);
    const int maxFreq = ParsedOrMinusOne(maxFreqEdit);
    // Both frequencies are written only as a pair. The upper check on max together with min < max
    // keeps min below `kFreqMax`, and the lower check on min keeps max above `kFreqMin`. Typing
    // 300 and 100 writes neither value.
    if (minFreq >= kFreqMin && maxFreq <= kFreqMax && minFreq < maxFreq) {
        conf->minFreqHz = static_cast<unsigned>(minFreq);
        conf->maxFreqHz = static_cast<unsigned>(maxFreq);
    }

    // The slider values are saved last, whether or not the numbers were taken.
    SaveSliders(*conf);
}
