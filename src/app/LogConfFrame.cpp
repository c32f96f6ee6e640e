/*
 * Settings frame for the logging record: the constructor builds the controls and their grid, Load
 * copies the record into the controls and Save copies the controls back. The record is shared
 * through the `conf` pointer, which all three and the font button dereference. The console font
 * takes a different path: the font button writes it into the record as soon as the user accepts
 * the font dialog, without waiting for Save, and Save never touches it.
 */
#include "app/LogConfFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/FontApply.h"
#include "common/StrToIntDef.h"
#include "shell/NamedWidget.h"

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = MakeNamed<QLabel>(name, parent, text);
    label->setWordWrap(true);
    return label;
}

// Only the file size box is editable; the other boxes can hold nothing but their own items, so
// their current text always parses.
QComboBox* NewComboBox(QWidget* parent, const char* name, bool editable, const QStringList& items) {
    auto* box = MakeNamed<QComboBox>(name, parent);
    box->setEditable(editable);
    // Typed text stays in the edit field; it must not become a list item of its own.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

}  // namespace

// `conf` is kept as given and used by Load, Save and the font button, so it must be non-null.
TfraLogConf::TfraLogConf(QWidget* owner, LogConf* conf) : QWidget(owner), conf(conf) {
    setObjectName("fraLogConf");

    chbLogToFile = MakeNamed<QCheckBox>("chbLogToFile", this, "Log to file");
    chbLogFlush = MakeNamed<QCheckBox>("chbLogFlush", this, "Flush log file on each line added");
    lblLogMaxFileSize =
        NewLabel(this, "lblLogMaxFileSize",
                 "Log file size limit (0 = no limit); file would be reset/rotated when exceeded");
    cbLogMaxFileSize = NewComboBox(this, "cbLogMaxFileSize", true,
                                   {"1048576", "2097152", "5242880", "10485760", "104857600"});
    lblLogRotate =
        NewLabel(this, "lblLogRotate", "Number of old log files to keep (\"logrotate\")");
    cbLogRotate = NewComboBox(this, "cbLogRotate", false, {"0", "1", "2", "3", "4", "5"});
    chbLogTimestamps = MakeNamed<QCheckBox>("chbLogTimestamps", this, "Add timestamps");
    lblUiCapacity = NewLabel(this, "lblUiCapacity", "Visible (buffered) log lines in log window:");
    cmbMaxUiLogLines = NewComboBox(this, "cmbMaxUiLogLines", false,
                                   {"100", "200", "500", "1000", "2000", "5000", "10000"});
    lblLoggingConsoleFont = NewLabel(this, "lblLoggingConsoleFont", "Log window font");
    // The read-only sample text shows the chosen console font; Load and the font button set its
    // font.
    edLoggingConsoleFont = new QLineEdit("abcABC 123 () [] <>,.", this);
    edLoggingConsoleFont->setObjectName("edLoggingConsoleFont");
    edLoggingConsoleFont->setReadOnly(true);
    btnLoggingConsoleFontSelect = new QPushButton("...", this);
    btnLoggingConsoleFontSelect->setObjectName("btnLoggingConsoleFontSelect");
    // Without this the button can become the default button of the enclosing dialog when it has
    // focus, and Enter would open the font picker.
    btnLoggingConsoleFontSelect->setAutoDefault(false);
    btnLoggingConsoleFontSelect->setMaximumWidth(40);
    chbLogShowWindowAtStartup =
        MakeNamed<QCheckBox>("chbLogShowWindowAtStartup", this, "Show log window at startup");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    int row = 0;
    // Wide rows span both columns; each combo box sits alone in column 0, left-aligned, and column
    // 1's stretch takes the spare width so the boxes keep their natural size.
    grid->addWidget(chbLogToFile, row++, 0, 1, 2);
    grid->addWidget(chbLogFlush, row++, 0, 1, 2);
    grid->addWidget(lblLogMaxFileSize, row++, 0, 1, 2);
    grid->addWidget(cbLogMaxFileSize, row++, 0, Qt::AlignLeft);
    grid->addWidget(lblLogRotate, row++, 0, 1, 2);
    grid->addWidget(cbLogRotate, row++, 0, Qt::AlignLeft);
    grid->addWidget(chbLogTimestamps, row++, 0, 1, 2);
    grid->addWidget(lblUiCapacity, row++, 0, 1, 2);
    grid->addWidget(cmbMaxUiLogLines, row++, 0, Qt::AlignLeft);
    grid->addWidget(lblLoggingConsoleFont, row++, 0, 1, 2);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(edLoggingConsoleFont, 1);
    fontRow->addWidget(btnLoggingConsoleFontSelect);
    grid->addLayout(fontRow, row++, 0, 1, 2);
    grid->addWidget(chbLogShowWindowAtStartup, row++, 0, 1, 2);
    // The stretch in the row after the last control keeps all rows packed at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(btnLoggingConsoleFontSelect, &QPushButton::clicked, this,
            &TfraLogConf::btnLoggingConsoleFontSelectClick);
}

void TfraLogConf::Load() {
    chbLogToFile->setChecked(conf->logToFile);
    chbLogFlush->setChecked(conf->flush);
    chbLogTimestamps->setChecked(conf->timestamps);

    // Picks the first list item not below the stored count and falls back to the last item: stored
    // 300 selects "500", stored 0 selects "100", stored 20000 selects "10000".
    int lines = cmbMaxUiLogLines->count() - 1;
    for (int i = 0; i < cmbMaxUiLogLines->count(); ++i) {
        const auto itemLines =
            static_cast<unsigned>(StrToIntDef(cmbMaxUiLogLines->itemText(i).toStdString(), 0));
        if (itemLines >= conf->maxUiLogLines) {
            lines = i;
            break;
        }
    }
    cmbMaxUiLogLines->setCurrentIndex(lines);

    // On an editable box this puts the stored number into the edit field even when it is none of
    // the list items.
    cbLogMaxFileSize->setCurrentText(QString::number(conf->maxFileSize));
    // A count past the list selects nothing, and then Save keeps the stored count.
    cbLogRotate->setCurrentIndex(conf->logRotate < static_cast<unsigned>(cbLogRotate->count())
                                     ? static_cast<int>(conf->logRotate)
                                     : -1);
    chbLogShowWindowAtStartup->setChecked(conf->showWindowAtStartup);
    // The TypeWriter hint makes Qt substitute a monospace font when the stored name is not
    // installed.
    ApplyFontTo(conf->consoleFont, edLoggingConsoleFont, QFont::TypeWriter);
}

// Writes every control back into the record; the console font is left as the font button last set
// it.
void TfraLogConf::Save() {
    conf->logToFile = chbLogToFile->isChecked();
    conf->flush = chbLogFlush->isChecked();

    // Text that does not parse keeps the stored size, so "abc" changes nothing, while a number
    // outside zero to kMaxFileSizeLimit, such as -5, becomes kDefaultMaxFileSize.
    conf->maxFileSize =
        StrToIntDef(cbLogMaxFileSize->currentText().toStdString(), conf->maxFileSize);
    if (conf->maxFileSize < 0 || conf->maxFileSize > kMaxFileSizeLimit) {
        conf->maxFileSize = kDefaultMaxFileSize;
    }

    if (cbLogRotate->currentIndex() >= 0) {
        conf->logRotate = static_cast<unsigned>(cbLogRotate->currentIndex());
    }
    // The list is not editable, so its text is one of the items; the stored count is only the
    // fallback for text that does not parse.
    conf->maxUiLogLines = static_cast<unsigned>(StrToIntDef(
        cmbMaxUiLogLines->currentText().toStdString(), static_cast<int>(conf->maxUiLogLines)));

    conf->timestamps = chbLogTimestamps->isChecked();
    conf->showWindowAtStartup = chbLogShowWindowAtStartup->isChecked();
}

void TfraLogConf::btnLoggingConsoleFontSelectClick() {
    // Made when first needed: a font dialog reads every installed font as it is built, which
    // would slow every start of the program down, since the settings dialog is made at start.
    if (fontDialog == nullptr) {
        fontDialog = new QFontDialog(this);
        fontDialog->setObjectName("fontDialog");
        // Qt's own dialog on every desktop, so the choice is always one of the installed fonts.
        fontDialog->setOption(QFontDialog::DontUseNativeDialog);
    }
    // The dialog opens on the record's font each time, so a font cancelled earlier is not offered
    // again; the frame's own font fills in what the record lacks.
    fontDialog->setCurrentFont(FontFromConf(conf->consoleFont, font(), QFont::TypeWriter));
    // A cancelled dialog leaves the record and the sample untouched.
    if (fontDialog->exec() != QDialog::Accepted) return;
    // The choice goes through the record before it reaches the sample, so the sample shows exactly
    // what was stored, a pixel-sized pick keeping the old size included.
    StoreFontIn(fontDialog->selectedFont(), conf->consoleFont);
    ApplyFontTo(conf->consoleFont, edLoggingConsoleFont, QFont::TypeWriter);
}
