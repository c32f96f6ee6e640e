/*
 * Builds the settings dialog's pages and moves values between the controls and the `working` copy
 * of the settings. Each time the dialog goes from hidden to shown, setVisible runs
 * FillFromSettings, which copies `target` into `working` and fills every control. It also lets
 * each frame page load, checks the autostart registration and re-enumerates the serial ports.
 * onApplyClicked reads the controls back into `working`, keeping stored values for numbers out of
 * range, and copies `working` to `target`. The timing and power labels are recomputed live from
 * what is typed. They use the same fallback rules as Apply.
 */
#include "app/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "app/AudioVisualisationSettingsPanel.h"
#include "app/Autostart.h"
#include "app/LogSettingsPanel.h"
#include "app/PageList.h"
#include "app/PowerSettings.h"
#include "app/SpectrumAnalyzerSettingsPanel.h"
#include "common/StrToIntDef.h"
#include "ledout/AdapterCheck.h"
#include "ledout/ComPort.h"
#include "ledout/PortList.h"
#include "log/Log.h"
#include "settings/SettingsTable.h"
#include "shell/NamedWidget.h"

namespace {

// The size it opens at when its pages need no more.
constexpr QSize kDefaultSize(499, 505);

// References to the setting specifications, looked up by key at compile time; their
// Minimum/Maximum drive both range checks and the captions.
constexpr const SettingSpec& kLedCount = SettingFor("ws2812.ledCount");
constexpr const SettingSpec& kSupplyMilliamps = SettingFor("ws2812.supplyMilliamps");
constexpr const SettingSpec& kMilliampsPerChannel = SettingFor("ws2812.milliampsPerChannel");
constexpr const SettingSpec& kIdleMilliampsPerLed = SettingFor("ws2812.idleMilliampsPerLed");

// The typed number when it lies in the setting's range, otherwise `previous`.
unsigned TypedInRange(const QLineEdit* edit, const SettingSpec& setting, unsigned previous) {
    // A non-number gives -1, which falls outside any range whose minimum is not negative. With a
    // range of 1-100, "250" or "abc" returns `previous` and "40" returns 40.
    const int typed = StrToIntDef(edit->text().toStdString(), -1);
    return typed >= setting.Minimum() && typed <= setting.Maximum() ? static_cast<unsigned>(typed)
                                                                    : previous;
}

// The caption followed by the range and unit: "<caption> (<minimum>-<maximum> <unit>)".
QString CaptionWithRange(const char* caption, const SettingSpec& setting) {
    // The unit is converted to std::string to give asprintf a null-terminated %s argument.
    return QString::asprintf("%s (%d-%d %s)", caption, setting.Minimum(), setting.Maximum(),
                             std::string(setting.unit).c_str());
}

const char* EnabledText(bool enabled) {
    return enabled ? "enabled" : "disabled";
}

}  // namespace

// The frame is parented to the page, so Qt owns it. Its load and save are stored as closures over
// the frame pointer, and they run in page order on every fill and Apply.
template <typename Frame, typename Conf>
void SettingsDialog::AddFramePage(const char* name, const char* caption, Conf* conf) {
    QWidget* page = pages->addPage(name, caption);
    auto* frame = new Frame(page, conf);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    framePages.push_back({[frame] { frame->Load(); }, [frame] { frame->Save(); }});
}

// askYesNo starts as the message-box question; it can be replaced before the dialog is shown.
SettingsDialog::SettingsDialog(Logger& log, ComPort::PortList& ports, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      askYesNo(&SettingsDialog::AskWithMessageBox),
      log(log),
      ports(ports) {
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    setSizeGripEnabled(true);

    // Pages are added in a fixed order: General, Logging, Serial Port, VU meter, Spectrum
    // Analyzer. That order is the index order Pages() exposes.
    pages = new PageList(this);
    CreateGeneralPage();
    AddFramePage<LogSettingsPanel>("tsLogging", "Logging", &working.logging);
    CreateSerialPortPage();
    AddFramePage<AudioVisualisationSettingsPanel>("tsAudioVisualisation", "Audio VU meter",
                                                  &working.audioVisualisation);
    AddFramePage<SpectrumAnalyzerSettingsPanel>("tsSpectrumAnalyzer", "Audio Spectrum Analyzer",
                                                &working.spectrumAnalyzer);

    applyButton = new QPushButton("Apply", this);
    applyButton->setObjectName("btnApply");
    cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("btnCancel");
    // Return in a text field must not apply the dialog behind the user's back.
    applyButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    // expandedTo takes the larger value per dimension, so the default size is used unless the
    // pages' size hint needs more width or height.
    resize(kDefaultSize.expandedTo(sizeHint()));

    connect(applyButton, &QPushButton::clicked, this, &SettingsDialog::onApplyClicked);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::onCancelClicked);
    // alwaysOnTopCheckBox exists only after CreateGeneralPage, so this connection must come after
    // it. Its value goes into `working` on each click, not at Apply, but reaches `target` only
    // through Apply.
    connect(alwaysOnTopCheckBox, &QCheckBox::clicked, this, &SettingsDialog::onAlwaysOnTopClicked);
}

void SettingsDialog::CreateGeneralPage() {
    QWidget* page = pages->addPage("tsGeneral", "General");
    alwaysOnTopCheckBox = MakeNamed<QCheckBox>("chbAlwaysOnTop", page, "Window always on top");
    startMinimizedToTrayCheckBox =
        MakeNamed<QCheckBox>("chbStartMinimizedToTray", page, "Start minimized to tray");
    autostartCheckBox =
        MakeNamed<QCheckBox>("chbAutostart", page, "Run automatically at login (autostart)");

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(alwaysOnTopCheckBox);
    layout->addWidget(startMinimizedToTrayCheckBox);
    layout->addWidget(autostartCheckBox);
    layout->addStretch(1);
}

void SettingsDialog::CreateSerialPortPage() {
    QWidget* page = pages->addPage("tsSerialPort", "Serial Port / WS2812");
    serialPortOpenAtStartupCheckBox =
        MakeNamed<QCheckBox>("chbSerialPortOpenAtStartup", page, "Open at startup");
    serialPortAutoReinitCheckBox =
        MakeNamed<QCheckBox>("chbSerialPortAutoReinit", page, "Auto reinit");

    serialPortNameLabel = MakeNamed<QLabel>("lblSerialPortName", page, "Name");
    serialPortsComboBox = new QComboBox(page);
    serialPortsComboBox->setObjectName("cbSerialPorts");
    // Editable with NoInsert, so a port missing from the list can be typed. currentText then
    // returns it, and the typed name is not added to the list.
    serialPortsComboBox->setEditable(true);
    serialPortsComboBox->setInsertPolicy(QComboBox::NoInsert);

    serialPortBaudrateLabel = MakeNamed<QLabel>("lblSerialPortBaudrate", page, "Baudrate");
    serialPortBaudrateEdit = new QLineEdit(page);
    serialPortBaudrateEdit->setObjectName("edSerialPortBaudrate");

    ledCountLabel = MakeNamed<QLabel>("lblLedCount", page, "LED count");
    ledCountComboBox = new QComboBox(page);
    ledCountComboBox->setObjectName("cbLedCount");
    ledCountComboBox->setEditable(true);
    ledCountComboBox->setInsertPolicy(QComboBox::NoInsert);
    // Offered counts only; any number can be typed, and Apply checks it against the setting's
    // range.
    ledCountComboBox->addItems({"1", "2", "3", "4", "8", "16", "24", "32", "40", "48", "56", "64"});

    ws2812TimingLabel = MakeNamed<QLabel>("lblWs2812Timing", page);
    ws2812TimingLabel->setWordWrap(true);
    // The timing text is recomputed whenever the rate, the LED count or the port changes, because
    // the driver check depends on the chosen port.
    connect(serialPortBaudrateEdit, &QLineEdit::textChanged, this,
            &SettingsDialog::ShowWs2812Timing);
    connect(ledCountComboBox, &QComboBox::currentTextChanged, this,
            &SettingsDialog::ShowWs2812Timing);
    connect(serialPortsComboBox, &QComboBox::currentTextChanged, this,
            &SettingsDialog::ShowWs2812Timing);

    turnOffOnCloseCheckBox = MakeNamed<QCheckBox>("chbTurnOffOnClose", page,
                                                  "Turn off LEDs when the application closes");

    for (QWidget* field :
         {static_cast<QWidget*>(serialPortsComboBox), static_cast<QWidget*>(serialPortBaudrateEdit),
          static_cast<QWidget*>(ledCountComboBox)}) {
        field->setMinimumWidth(160);
    }

    auto* grid = new QGridLayout(page);
    int row = 0;
    // Full-width rows span three columns. The empty stretching column 2 absorbs extra width, so
    // the fields keep their size.
    grid->addWidget(serialPortOpenAtStartupCheckBox, row++, 0, 1, 3);
    grid->addWidget(serialPortAutoReinitCheckBox, row++, 0, 1, 3);
    grid->addWidget(serialPortNameLabel, row, 0);
    grid->addWidget(serialPortsComboBox, row++, 1);
    grid->addWidget(serialPortBaudrateLabel, row, 0);
    grid->addWidget(serialPortBaudrateEdit, row++, 1);
    grid->addWidget(ledCountLabel, row, 0);
    grid->addWidget(ledCountComboBox, row++, 1);
    grid->addWidget(ws2812TimingLabel, row++, 0, 1, 3);
    grid->addWidget(turnOffOnCloseCheckBox, row++, 0, 1, 3);
    grid->addWidget(CreatePowerGroup(page), row++, 0, 1, 3);
    // The stretch row after the last item keeps the contents at the top of the page.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
}

QGroupBox* SettingsDialog::CreatePowerGroup(QWidget* page) {
    powerGroup = MakeNamed<QGroupBox>("grpPower", page, "Power");
    powerLimitEnabledCheckBox = MakeNamed<QCheckBox>(
        "chbPowerLimitEnabled", powerGroup, "Dim frames that would draw more than the supply");
    supplyMilliampsLabel = MakeNamed<QLabel>("lblSupplyMilliamps", powerGroup,
                                             CaptionWithRange("Supply current", kSupplyMilliamps));
    supplyMilliampsEdit = MakeNamed<QLineEdit>("edSupplyMilliamps", powerGroup);
    milliampsPerChannelLabel =
        MakeNamed<QLabel>("lblMilliampsPerChannel", powerGroup,
                          CaptionWithRange("Per channel at 255", kMilliampsPerChannel));
    milliampsPerChannelEdit = MakeNamed<QLineEdit>("edMilliampsPerChannel", powerGroup);
    milliampsPerChannelEdit->setToolTip(
        "Current of one colour channel at full brightness; about 20 mA for a WS2812B");
    idleMilliampsPerLedLabel =
        MakeNamed<QLabel>("lblIdleMilliampsPerLed", powerGroup,
                          CaptionWithRange("Per LED when dark", kIdleMilliampsPerLed));
    idleMilliampsPerLedEdit = MakeNamed<QLineEdit>("edIdleMilliampsPerLed", powerGroup);
    powerEstimateLabel = MakeNamed<QLabel>("lblPowerEstimate", powerGroup);
    powerEstimateLabel->setWordWrap(true);

    auto* grid = new QGridLayout(powerGroup);
    int row = 0;
    grid->addWidget(powerLimitEnabledCheckBox, row++, 0, 1, 3);
    // Each budget field gets the same layout and refreshes the estimate on every keystroke.
    for (auto [label, edit] : {std::pair{supplyMilliampsLabel, supplyMilliampsEdit},
                               std::pair{milliampsPerChannelLabel, milliampsPerChannelEdit},
                               std::pair{idleMilliampsPerLedLabel, idleMilliampsPerLedEdit}}) {
        edit->setMaximumWidth(90);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        connect(edit, &QLineEdit::textChanged, this, &SettingsDialog::ShowPowerEstimate);
    }
    grid->addWidget(powerEstimateLabel, row++, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    return powerGroup;
}

// Each field falls back to the value stored in `working` when its text is not a number or lies
// outside its range. The estimate therefore shows the budget Apply would store.
PowerBudget SettingsDialog::TypedPowerBudget() const {
    const Settings::WS2812& stored = working.ws2812;
    PowerBudget budget;
    budget.supplyMilliamps =
        TypedInRange(supplyMilliampsEdit, kSupplyMilliamps, stored.supplyMilliamps);
    budget.milliampsPerChannel =
        TypedInRange(milliampsPerChannelEdit, kMilliampsPerChannel, stored.milliampsPerChannel);
    budget.idleMilliampsPerLed =
        TypedInRange(idleMilliampsPerLedEdit, kIdleMilliampsPerLed, stored.idleMilliampsPerLed);
    return budget;
}

void SettingsDialog::ShowWs2812Timing() {
    // Text that is not a number counts as zero for both rate and LED count.
    const int baud = StrToIntDef(serialPortBaudrateEdit->text().toStdString(), 0);
    const int leds = StrToIntDef(ledCountComboBox->currentText().toStdString(), 0);
    // A few small sysfs reads, as the port list makes.
    const std::string driver = ComPort::DriverOfPort(
        ComPort::DevicePath(serialPortsComboBox->currentText().toStdString()));
    // A negative LED count is clamped to 0 before the size_t conversion, so it cannot wrap to a
    // huge count.
    ws2812TimingLabel->setText(QString::fromStdString(
        AdapterCheck::DialogText(driver, baud, static_cast<std::size_t>(leds < 0 ? 0 : leds))));
}

void SettingsDialog::ShowPowerEstimate() {
    powerEstimateLabel->setText(
        QString::fromStdString(PowerEstimateText(lastFrameLoad, TypedPowerBudget())));
}

bool SettingsDialog::AskWithMessageBox(QWidget* parent, const QString& title, const QString& text) {
    // Yes is the default button, so pressing Return answers Yes.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void SettingsDialog::setVisible(bool visible) {
    // Refills only on the hidden-to-visible transition; calling show() on an open dialog does not
    // discard the user's edits.
    if (visible && !isVisible()) {
        FillFromSettings();
        CenterOnScreen();
    }
    QDialog::setVisible(visible);
}

void SettingsDialog::CenterOnScreen() {
    // Falls back to the primary screen when the dialog has no screen yet; with neither, the
    // position is left alone.
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // frameGeometry includes the window frame, so the whole window, title bar included, is centred
    // in the screen's available area.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void SettingsDialog::FillFromSettings() {
    // Without a target, `working` keeps whatever it held before, and the controls show that.
    if (target != nullptr) working = *target;

    alwaysOnTopCheckBox->setChecked(working.frmMain.alwaysOnTop);
    startMinimizedToTrayCheckBox->setChecked(working.frmMain.startMinimizedToTray);
    autostartCheckBox->setChecked(working.frmMain.autostart);

    // Frames load after the copy, because they edit parts of `working`.
    for (const FramePage& frame : framePages) frame.load();

    // This may ask its question before the dialog becomes visible, since it runs inside
    // setVisible.
    CheckAutostartRegistration();
    // The list is filled before the stored name is set. Otherwise clear() would wipe the name, and
    // the default selection of the first port would replace it.
    FillSerialPortList();

    serialPortsComboBox->setCurrentText(QString::fromStdString(working.serialPort.name));
    serialPortBaudrateEdit->setText(QString::number(working.serialPort.baud));
    serialPortOpenAtStartupCheckBox->setChecked(working.serialPort.openAtStartup);
    serialPortAutoReinitCheckBox->setChecked(working.serialPort.autoReinit);
    ledCountComboBox->setCurrentText(QString::number(working.ws2812.ledCount));
    turnOffOnCloseCheckBox->setChecked(working.ws2812.turnOffOnClose);

    powerLimitEnabledCheckBox->setChecked(working.ws2812.powerLimitEnabled);
    supplyMilliampsEdit->setText(QString::number(working.ws2812.supplyMilliamps));
    milliampsPerChannelEdit->setText(QString::number(working.ws2812.milliampsPerChannel));
    idleMilliampsPerLedEdit->setText(QString::number(working.ws2812.idleMilliampsPerLed));
    // Called explicitly because the estimate also depends on lastFrameLoad, which no control
    // signals. Both labels must show the freshly filled values.
    ShowPowerEstimate();
    ShowWs2812Timing();
}

void SettingsDialog::CheckAutostartRegistration() {
    std::string name;
    std::string data;
    GetAutostartEntry(name, data);
    // Nothing is asked when the registration already matches the setting.
    const bool registered = IsAutostartRegistered(name, data);
    const bool wanted = working.frmMain.autostart;
    if (registered == wanted) return;

    const QString text = QString::asprintf(
        "Actual autostart registration (%s) does not match the current setting (%s).\n\n"
        "Update the registration now to match the setting?",
        EnabledText(registered), EnabledText(wanted));
    // Without a question function, or when the answer is No, the registration is left as it is.
    if (!askYesNo || !askYesNo(this, windowTitle(), text)) return;
    if (wanted) {
        RegisterAutostart(name, data);
    } else {
        UnregisterAutostart(name);
    }
}

void SettingsDialog::FillSerialPortList() {
    // A failed enumeration is logged, but the box is still filled from whatever `ports` holds.
    if (ComPort::EnumeratePorts(ports) != ComPort::PortListResult::kOk)
        log.Print(LogLevel::kError, "Error enumerating ports\n");
    serialPortsComboBox->clear();
    for (const ComPort::PortInfo& port : ports) {
        serialPortsComboBox->addItem(QString::fromStdString(port.name));
    }
    // Selects the first port, or none when the list is empty.
    serialPortsComboBox->setCurrentIndex(serialPortsComboBox->count() > 0 ? 0 : -1);
}

void SettingsDialog::onAlwaysOnTopClicked() {
    working.frmMain.alwaysOnTop = alwaysOnTopCheckBox->isChecked();
}

void SettingsDialog::onApplyClicked() {
    // Frame pages write into `working` first; the rest of this method only touches fields outside
    // those parts.
    for (const FramePage& frame : framePages) frame.save();

    working.frmMain.startMinimizedToTray = startMinimizedToTrayCheckBox->isChecked();
    working.frmMain.autostart = autostartCheckBox->isChecked();

    // Written or removed on every Apply, so that Apply also repairs a registration that was
    // changed behind the program's back.
    std::string name;
    std::string data;
    GetAutostartEntry(name, data);
    // Written or removed even when the checkbox did not change.
    if (working.frmMain.autostart) {
        RegisterAutostart(name, data);
    } else {
        UnregisterAutostart(name);
    }

    working.serialPort.name = serialPortsComboBox->currentText().toStdString();
    // Text that is not a number keeps the current rate.
    working.serialPort.baud =
        StrToIntDef(serialPortBaudrateEdit->text().toStdString(), working.serialPort.baud);
    working.serialPort.openAtStartup = serialPortOpenAtStartupCheckBox->isChecked();
    working.serialPort.autoReinit = serialPortAutoReinitCheckBox->isChecked();

    // The dialog asks for at least one LED, where the file may hold none.
    const int ledCount = StrToIntDef(ledCountComboBox->currentText().toStdString(), -1);
    // The minimum is raised to at least 1. If the setting allows 0, typing "0" keeps the old
    // count, and so does anything above the maximum.
    if (ledCount >= std::max(1, kLedCount.Minimum()) && ledCount <= kLedCount.Maximum()) {
        working.ws2812.ledCount = static_cast<unsigned>(ledCount);
    }
    // The manual colours follow the LED count: new LEDs get a default colour, and extra entries
    // are dropped.
    working.ws2812.manualControl.resize(working.ws2812.ledCount, Ws2812Color{});
    working.ws2812.turnOffOnClose = turnOffOnCloseCheckBox->isChecked();

    // A number outside its range keeps the stored value, as it would in the settings file.
    working.ws2812.powerLimitEnabled = powerLimitEnabledCheckBox->isChecked();
    const PowerBudget budget = TypedPowerBudget();
    working.ws2812.supplyMilliamps = budget.supplyMilliamps;
    working.ws2812.milliampsPerChannel = budget.milliampsPerChannel;
    working.ws2812.idleMilliampsPerLed = budget.idleMilliampsPerLed;

    // Only here does `target` change; accept then closes the dialog with an Accepted result for
    // the owner to act on.
    if (target != nullptr) *target = working;
    accept();
}

void SettingsDialog::onCancelClicked() {
    // Closes with a Rejected result. `working` keeps the edits, but the next showing replaces them
    // with a fresh copy of `target`.
    reject();
}
