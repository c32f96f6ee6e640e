/*
 * Panel for the logging settings record: the constructor builds the controls and their grid, Load
 * copies the record into them and Save writes them back. The record is reached through the `conf`
 * pointer, which stays shared with the caller. The console font bypasses Load and Save on the way
 * in: the font button stores the accepted font into the record at once and then shows it in the
 * sample field. The file size limit's valid range comes from the settings table entry for
 * "logging.maxFileSize" rather than from constants in this file.
 */
#include "app/LogSettingsPanel.h"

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
#include "settings/SettingsTable.h"
#include "shell/NamedWidget.h"

namespace {

// Looked up at compile time, so the range Save checks against is the same one the settings table
// declares for this key.
constexpr const SettingSpec& kMaxFileSize = SettingFor("logging.maxFileSize");

QLabel* NewLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = MakeNamed<QLabel>(name, parent, text);
    label->setWordWrap(true);
    return label;
}

// Only the file size box is made editable; the rest accept no typed text, so their current text is
// always one of their items.
QComboBox* NewComboBox(QWidget* parent, const char* name, bool editable, const QStringList& items) {
    auto* box = MakeNamed<QComboBox>(name, parent);
    box->setEditable(editable);
    // Typed text stays in the edit field; it must not become a list item of its own.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

}  // namespace

// `conf` is dereferenced by Load, Save and the font button without a check and must be non-null.
LogSettingsPanel::LogSettingsPanel(QWidget* owner, LogConf* conf) : QWidget(owner), conf(conf) {
    setObjectName("fraLogConf");

    logToFileCheckBox = MakeNamed<QCheckBox>("chbLogToFile", this, "Log to file");
    logFlushCheckBox =
        MakeNamed<QCheckBox>("chbLogFlush", this, "Flush log file on each line added");
    logMaxFileSizeLabel =
        NewLabel(this, "lblLogMaxFileSize",
                 "Log file size limit (0 = no limit); file would be reset/rotated when exceeded");
    logMaxFileSizeComboBox = NewComboBox(
        this, "cbLogMaxFileSize", true, {"1048576", "2097152", "5242880", "10485760", "104857600"});
    logRotateLabel =
        NewLabel(this, "lblLogRotate", "Number of old log files to keep (\"logrotate\")");
    logRotateComboBox = NewComboBox(this, "cbLogRotate", false, {"0", "1", "2", "3", "4", "5"});
    logTimestampsCheckBox = MakeNamed<QCheckBox>("chbLogTimestamps", this, "Add timestamps");
    uiCapacityLabel =
        NewLabel(this, "lblUiCapacity", "Visible (buffered) log lines in log window:");
    maxUiLogLinesComboBox = NewComboBox(this, "cmbMaxUiLogLines", false,
                                        {"100", "200", "500", "1000", "2000", "5000", "10000"});
    loggingConsoleFontLabel = NewLabel(this, "lblLoggingConsoleFont", "Log window font");
    // Sample text whose font previews the console font; it is read-only because only the font
    // button changes it.
    loggingConsoleFontEdit = new QLineEdit("abcABC 123 () [] <>,.", this);
    loggingConsoleFontEdit->setObjectName("edLoggingConsoleFont");
    loggingConsoleFontEdit->setReadOnly(true);
    loggingConsoleFontSelectButton = new QPushButton("...", this);
    loggingConsoleFontSelectButton->setObjectName("btnLoggingConsoleFontSelect");
    // Keeps the button from becoming the enclosing dialog's default when focused, so Enter does
    // not open the font picker.
    loggingConsoleFontSelectButton->setAutoDefault(false);
    logShowWindowAtStartupCheckBox =
        MakeNamed<QCheckBox>("chbLogShowWindowAtStartup", this, "Show log window at startup");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    int row = 0;
    // Rows that span both columns hold text that may wrap; each combo box sits alone in column 0,
    // and column 1's stretch keeps those boxes at their natural width.
    grid->addWidget(logToFileCheckBox, row++, 0, 1, 2);
    grid->addWidget(logFlushCheckBox, row++, 0, 1, 2);
    grid->addWidget(logMaxFileSizeLabel, row++, 0, 1, 2);
    grid->addWidget(logMaxFileSizeComboBox, row++, 0, Qt::AlignLeft);
    grid->addWidget(logRotateLabel, row++, 0, 1, 2);
    grid->addWidget(logRotateComboBox, row++, 0, Qt::AlignLeft);
    grid->addWidget(logTimestampsCheckBox, row++, 0, 1, 2);
    grid->addWidget(uiCapacityLabel, row++, 0, 1, 2);
    grid->addWidget(maxUiLogLinesComboBox, row++, 0, Qt::AlignLeft);
    grid->addWidget(loggingConsoleFontLabel, row++, 0, 1, 2);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(loggingConsoleFontEdit, 1);
    fontRow->addWidget(loggingConsoleFontSelectButton);
    grid->addLayout(fontRow, row++, 0, 1, 2);
    grid->addWidget(logShowWindowAtStartupCheckBox, row++, 0, 1, 2);
    // The stretch after the last row keeps the controls packed at the top when the panel grows.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(loggingConsoleFontSelectButton, &QPushButton::clicked, this,
            &LogSettingsPanel::onLoggingConsoleFontSelectClicked);
}

void LogSettingsPanel::Load() {
    logToFileCheckBox->setChecked(conf->logToFile);
    logFlushCheckBox->setChecked(conf->flush);
    logTimestampsCheckBox->setChecked(conf->timestamps);

    // Selects the first item whose value is at least the stored count, else the last item: stored
    // 300 selects "500", stored 0 selects "100", stored 50000 selects "10000". Items are parsed
    // with 0 as the fallback.
    int lines = maxUiLogLinesComboBox->count() - 1;
    for (int i = 0; i < maxUiLogLinesComboBox->count(); ++i) {
        const auto itemLines =
            static_cast<unsigned>(StrToIntDef(maxUiLogLinesComboBox->itemText(i).toStdString(), 0));
        if (itemLines >= conf->maxUiLogLines) {
            lines = i;
            break;
        }
    }
    maxUiLogLinesComboBox->setCurrentIndex(lines);

    // On this editable box the stored number appears in the edit field even when the list has no
    // such item.
    logMaxFileSizeComboBox->setCurrentText(QString::number(conf->maxFileSize));
    // A count past the list selects nothing, and then Save keeps the stored count.
    logRotateComboBox->setCurrentIndex(conf->logRotate <
                                               static_cast<unsigned>(logRotateComboBox->count())
                                           ? static_cast<int>(conf->logRotate)
                                           : -1);
    logShowWindowAtStartupCheckBox->setChecked(conf->showWindowAtStartup);
    // TypeWriter asks Qt for a monospace substitute when the stored family is missing.
    ApplyFontTo(conf->consoleFont, loggingConsoleFontEdit, QFont::TypeWriter);
}

// Copies the controls into the record in place; the console font is left as the font button set
// it.
void LogSettingsPanel::Save() {
    conf->logToFile = logToFileCheckBox->isChecked();
    conf->flush = logFlushCheckBox->isChecked();

    // Text that does not parse keeps the stored limit, so "abc" leaves it as it was; a parsed
    // value below Minimum or above Maximum, such as -5, falls through to the reset below.
    conf->maxFileSize =
        StrToIntDef(logMaxFileSizeComboBox->currentText().toStdString(), conf->maxFileSize);
    // A typed limit outside the range is replaced by the default.
    if (conf->maxFileSize < kMaxFileSize.Minimum() || conf->maxFileSize > kMaxFileSize.Maximum()) {
        // A value-initialized LogConf supplies the default, so it follows the record's own member
        // initializer.
        conf->maxFileSize = LogConf{}.maxFileSize;
    }

    if (logRotateComboBox->currentIndex() >= 0) {
        conf->logRotate = static_cast<unsigned>(logRotateComboBox->currentIndex());
    }
    // The stored count is only the fallback for text that does not parse; this box is not
    // editable, so its text is normally a list item.
    conf->maxUiLogLines = static_cast<unsigned>(StrToIntDef(
        maxUiLogLinesComboBox->currentText().toStdString(), static_cast<int>(conf->maxUiLogLines)));

    conf->timestamps = logTimestampsCheckBox->isChecked();
    conf->showWindowAtStartup = logShowWindowAtStartupCheckBox->isChecked();
}

void LogSettingsPanel::onLoggingConsoleFontSelectClicked() {
    // Made when first needed: a font dialog reads every installed font as it is built, which
    // would slow every start of the program down, since the settings dialog is made at start.
    if (fontDialog == nullptr) {
        fontDialog = new QFontDialog(this);
        fontDialog->setObjectName("fontDialog");
        // Qt's own dialog on every desktop, so the choice is always one of the installed fonts.
        fontDialog->setOption(QFontDialog::DontUseNativeDialog);
    }
    // Each click starts the dialog on the record's font, with the panel's font supplying
    // attributes the record does not hold.
    fontDialog->setCurrentFont(FontFromConf(conf->consoleFont, font(), QFont::TypeWriter));
    // Cancelling leaves both the record and the sample field unchanged.
    if (fontDialog->exec() != QDialog::Accepted) return;
    // The sample is refreshed from the record rather than from the dialog, so it shows what was
    // stored; a font measured in pixels keeps the earlier size.
    StoreFontIn(fontDialog->selectedFont(), conf->consoleFont);
    ApplyFontTo(conf->consoleFont, loggingConsoleFontEdit, QFont::TypeWriter);
}
