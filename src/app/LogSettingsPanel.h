#pragma once

#include <QWidget>

#include "settings/Settings.h"

class QCheckBox;
class QComboBox;
class QFontDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// Edits the logging settings record, the log window's console font included.
class LogSettingsPanel : public QWidget {
    Q_OBJECT
public:
    // `conf` must outlive the frame.
    LogSettingsPanel(QWidget* owner, LogConf* conf);

    void Load();
    // The console font is not taken from the controls: only the font button changes it.
    void Save();

    // Offers the record's font in the font dialog and takes the user's choice into the record.
    void onLoggingConsoleFontSelectClicked();

private:
    LogConf* conf;

    QCheckBox* logToFileCheckBox = nullptr;
    QCheckBox* logFlushCheckBox = nullptr;
    QLabel* logMaxFileSizeLabel = nullptr;
    QComboBox* logMaxFileSizeComboBox = nullptr;
    QLabel* logRotateLabel = nullptr;
    QComboBox* logRotateComboBox = nullptr;
    QCheckBox* logTimestampsCheckBox = nullptr;
    QLabel* uiCapacityLabel = nullptr;
    QComboBox* maxUiLogLinesComboBox = nullptr;
    QLabel* loggingConsoleFontLabel = nullptr;
    QLineEdit* loggingConsoleFontEdit = nullptr;
    QPushButton* loggingConsoleFontSelectButton = nullptr;
    QCheckBox* logShowWindowAtStartupCheckBox = nullptr;
    QFontDialog* fontDialog = nullptr;  // made at the first click of the select button
};
