#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "ledout/PortList.h"
#include "ledout/PowerLimit.h"
#include "settings/Settings.h"

class Logger;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class PageList;

// The settings dialog. It edits a copy of the settings it is pointed at (`target`): the copy is
// taken each time the dialog is about to appear, and only Apply writes it back. The dialog
// neither saves the settings file nor touches the serial port; its owner acts on the result
// after every close, Apply or Cancel.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Asks a Yes/No question; true for Yes. Replaceable so that the question can be answered
    // without a person (the default shows a message box).
    using AskYesNo =
        std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

    // The port box offers what `ports` holds; the dialog enumerates into it when shown. A port
    // list that cannot be read is reported to `log`, which must outlive the dialog.
    SettingsDialog(Logger& log, ComPort::PortList& ports, QWidget* owner = nullptr);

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
    void FillFromSettings();

    // Showing the dialog (show(), exec(), open()) runs FillFromSettings first.
    void setVisible(bool visible) override;

    void onApplyClicked();
    void onCancelClicked();
    void onAlwaysOnTopClicked();

    // The message box the default question uses.
    static bool AskWithMessageBox(QWidget* parent, const QString& title, const QString& text);

    // The pages, listed at the side; choosing one shows it.
    PageList& Pages() { return *pages; }

private:
    Logger& log;
    ComPort::PortList& ports;
    // A page holding one frame that edits `conf`, a part of `working`: the frame loads when
    // the dialog appears and saves on Apply.
    template <typename Frame, typename Conf>
    void AddFramePage(const char* name, const char* caption, Conf* conf);
    void CreateGeneralPage();
    void CreateSerialPortPage();
    QGroupBox* CreatePowerGroup(QWidget* page);
    // The estimate of the last frame under the budget the power fields hold now.
    void ShowPowerEstimate();
    // The WS2812 timing of the typed rate and LED count, and what the chosen port's driver can do.
    void ShowWs2812Timing();
    PowerBudget TypedPowerBudget() const;
    void CheckAutostartRegistration();
    void FillSerialPortList();
    void CenterOnScreen();

    PageList* pages = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* cancelButton = nullptr;

    QCheckBox* alwaysOnTopCheckBox = nullptr;
    QCheckBox* startMinimizedToTrayCheckBox = nullptr;
    QCheckBox* autostartCheckBox = nullptr;

    QCheckBox* serialPortOpenAtStartupCheckBox = nullptr;
    QCheckBox* serialPortAutoReinitCheckBox = nullptr;
    QLabel* serialPortNameLabel = nullptr;
    QComboBox* serialPortsComboBox = nullptr;
    QLabel* serialPortBaudrateLabel = nullptr;
    QLineEdit* serialPortBaudrateEdit = nullptr;
    QLabel* ws2812TimingLabel = nullptr;
    QLabel* ledCountLabel = nullptr;
    QComboBox* ledCountComboBox = nullptr;
    QCheckBox* turnOffOnCloseCheckBox = nullptr;

    QGroupBox* powerGroup = nullptr;
    QCheckBox* powerLimitEnabledCheckBox = nullptr;
    QLabel* supplyMilliampsLabel = nullptr;
    QLineEdit* supplyMilliampsEdit = nullptr;
    QLabel* milliampsPerChannelLabel = nullptr;
    QLineEdit* milliampsPerChannelEdit = nullptr;
    QLabel* idleMilliampsPerLedLabel = nullptr;
    QLineEdit* idleMilliampsPerLedEdit = nullptr;
    QLabel* powerEstimateLabel = nullptr;

    struct FramePage {
        std::function<void()> load;
        std::function<void()> save;
    };
    std::vector<FramePage> framePages;
};
