#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "ledout/PowerLimit.h"
#include "settings/Settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TfraAudioVisualisationConf;
class TfraLogConf;
class TfraSpectrumAnalyzerConf;

// The settings dialog. It edits a copy of the settings it is pointed at (`target`): the copy is
// taken each time the dialog is about to appear, and only Apply writes it back. The dialog
// neither saves the settings file nor touches the serial port; its owner acts on the result
// after every close, Apply or Cancel.
class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    // Asks a Yes/No question; true for Yes. Replaceable so that the question can be answered
    // without a person (the default shows a message box).
    using AskYesNo =
        std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

    explicit TfrmSettings(QWidget* owner = nullptr);

    // The settings being edited; must be set before the dialog is shown.
    Settings* target = nullptr;
    // The dialog's own copy, which the controls edit.
    Settings working;

    AskYesNo askYesNo;

    // The load of the last frame written to the strip, for the power estimate; none before the
    // first frame.
    std::optional<FrameLoad> lastFrameLoad;

    // Runs each time the dialog is about to appear, before it is visible: copies the target,
    // fills the controls, offers to repair an autostart registration that disagrees with the
    // setting, and refreshes the list of serial ports.
    void FormShow();

    // Showing the dialog (show(), exec(), open()) runs FormShow first.
    void setVisible(bool visible) override;

    void btnApplyClick();
    void btnCancelClick();
    void chbAlwaysOnTopClick();

    // The message box the default question uses.
    static bool AskWithMessageBox(QWidget* parent, const QString& title, const QString& text);

private:
    QWidget* CreateGeneralPage();
    QWidget* CreateSerialPortPage();
    QGroupBox* CreatePowerGroup(QWidget* page);
    // The estimate of the last frame under the budget the power fields hold now.
    void ShowPowerEstimate();
    // The WS2812 timing of the typed rate and LED count, and what the chosen port's driver can do.
    void ShowWs2812Timing();
    PowerBudget TypedPowerBudget() const;
    void CheckAutostartRegistration();
    void FillSerialPortList();
    void CenterOnScreen();

    QTabWidget* pages = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsLogging = nullptr;
    QWidget* tsSerialPort = nullptr;
    QWidget* tsAudioVisualisation = nullptr;
    QWidget* tsSpectrumAnalyzer = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

    QCheckBox* chbAlwaysOnTop = nullptr;
    QCheckBox* chbStartMinimizedToTray = nullptr;
    QCheckBox* chbAutostart = nullptr;

    QCheckBox* chbSerialPortOpenAtStartup = nullptr;
    QCheckBox* chbSerialPortAutoReinit = nullptr;
    QLabel* lblSerialPortName = nullptr;
    QComboBox* cbSerialPorts = nullptr;
    QLabel* lblSerialPortBaudrate = nullptr;
    QLineEdit* edSerialPortBaudrate = nullptr;
    QLabel* lblWs2812Timing = nullptr;
    QLabel* lblLedCount = nullptr;
    QComboBox* cbLedCount = nullptr;
    QCheckBox* chbTurnOffOnClose = nullptr;

    QGroupBox* grpPower = nullptr;
    QCheckBox* chbPowerLimitEnabled = nullptr;
    QLabel* lblSupplyMilliamps = nullptr;
    QLineEdit* edSupplyMilliamps = nullptr;
    QLabel* lblMilliampsPerChannel = nullptr;
    QLineEdit* edMilliampsPerChannel = nullptr;
    QLabel* lblIdleMilliampsPerLed = nullptr;
    QLineEdit* edIdleMilliampsPerLed = nullptr;
    QLabel* lblPowerEstimate = nullptr;

    TfraLogConf* fraLogConf = nullptr;
    TfraAudioVisualisationConf* fraAudioVisualisationConf = nullptr;
    TfraSpectrumAnalyzerConf* fraSpectrumAnalyzerConf = nullptr;
};
