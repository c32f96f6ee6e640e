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
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/AudioVisualisationSettingsPanel.h"
#include "app/Autostart.h"
#include "app/LogSettingsPanel.h"
#include "app/PowerSettings.h"
#include "app/SpectrumAnalyzerSettingsPanel.h"
#include "common/StrToIntDef.h"
#include "ledout/AdapterCheck.h"
#include "ledout/ComPort.h"
#include "ledout/PortList.h"
#include "log/Log.h"
#include "shell/NamedWidget.h"

namespace {

constexpr int kClientWidth = 499;
constexpr int kClientHeight = 505;
constexpr int kMaxLedCount = 1024;

// The ranges of the power keys, as the settings reader checks them.
struct FieldRange {
    int minimum;
    int maximum;
};
constexpr FieldRange kSupplyMilliamps{100, 100000};
constexpr FieldRange kMilliampsPerChannel{1, 60};
constexpr FieldRange kIdleMilliampsPerLed{0, 10};

// The typed number when it lies in `range`, otherwise `previous`.
unsigned TypedInRange(const QLineEdit* edit, FieldRange range, unsigned previous) {
    const int typed = StrToIntDef(edit->text().toStdString(), -1);
    return typed >= range.minimum && typed <= range.maximum ? static_cast<unsigned>(typed)
                                                            : previous;
}

QWidget* NewPage(QTabWidget* pages, const char* name, const char* caption) {
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

// A page that holds one frame filling it.
void PutFrameOnPage(QWidget* page, QWidget* frame) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

const char* EnabledText(bool enabled) {
    return enabled ? "enabled" : "disabled";
}

}  // namespace

SettingsDialog::SettingsDialog(ComPort::PortList& ports, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      askYesNo(&SettingsDialog::AskWithMessageBox),
      ports(ports) {
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    setFixedSize(kClientWidth, kClientHeight);

    pages = new QTabWidget(this);
    pages->setObjectName("pages");
    generalSettingsPage = CreateGeneralPage();
    loggingSettingsPage = NewPage(pages, "tsLogging", "Logging");
    serialPortSettingsPage = CreateSerialPortPage();
    audioVisualisationSettingsPage = NewPage(pages, "tsAudioVisualisation", "Audio VU meter");
    spectrumAnalyzerSettingsPage = NewPage(pages, "tsSpectrumAnalyzer", "Audio Spectrum Analyzer");

    fraLogConf = new LogSettingsPanel(loggingSettingsPage, &working.logging);
    PutFrameOnPage(loggingSettingsPage, fraLogConf);
    fraAudioVisualisationConf = new AudioVisualisationSettingsPanel(audioVisualisationSettingsPage,
                                                                    &working.audioVisualisation);
    PutFrameOnPage(audioVisualisationSettingsPage, fraAudioVisualisationConf);
    fraSpectrumAnalyzerConf =
        new SpectrumAnalyzerSettingsPanel(spectrumAnalyzerSettingsPage, &working.spectrumAnalyzer);
    PutFrameOnPage(spectrumAnalyzerSettingsPage, fraSpectrumAnalyzerConf);
    pages->setCurrentWidget(generalSettingsPage);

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

    connect(applyButton, &QPushButton::clicked, this, &SettingsDialog::onApplyClicked);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::onCancelClicked);
    connect(alwaysOnTopCheckBox, &QCheckBox::clicked, this, &SettingsDialog::onAlwaysOnTopClicked);
}

QWidget* SettingsDialog::CreateGeneralPage() {
    QWidget* page = NewPage(pages, "tsGeneral", "General");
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
    return page;
}

QWidget* SettingsDialog::CreateSerialPortPage() {
    QWidget* page = NewPage(pages, "tsSerialPort", "Serial Port / WS2812");
    serialPortOpenAtStartupCheckBox =
        MakeNamed<QCheckBox>("chbSerialPortOpenAtStartup", page, "Open at startup");
    serialPortAutoReinitCheckBox =
        MakeNamed<QCheckBox>("chbSerialPortAutoReinit", page, "Auto reinit");

    serialPortNameLabel = MakeNamed<QLabel>("lblSerialPortName", page, "Name");
    serialPortsComboBox = new QComboBox(page);
    serialPortsComboBox->setObjectName("cbSerialPorts");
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
    ledCountComboBox->addItems({"1", "2", "3", "4", "8", "16", "24", "32", "40", "48", "56", "64"});

    ws2812TimingLabel = MakeNamed<QLabel>("lblWs2812Timing", page);
    ws2812TimingLabel->setWordWrap(true);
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
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QGroupBox* SettingsDialog::CreatePowerGroup(QWidget* page) {
    powerGroup = MakeNamed<QGroupBox>("grpPower", page, "Power");
    powerLimitEnabledCheckBox = MakeNamed<QCheckBox>(
        "chbPowerLimitEnabled", powerGroup, "Dim frames that would draw more than the supply");
    supplyMilliampsLabel =
        MakeNamed<QLabel>("lblSupplyMilliamps", powerGroup, "Supply current (100-100000 mA)");
    supplyMilliampsEdit = MakeNamed<QLineEdit>("edSupplyMilliamps", powerGroup);
    milliampsPerChannelLabel =
        MakeNamed<QLabel>("lblMilliampsPerChannel", powerGroup, "Per channel at 255 (1-60 mA)");
    milliampsPerChannelEdit = MakeNamed<QLineEdit>("edMilliampsPerChannel", powerGroup);
    milliampsPerChannelEdit->setToolTip(
        "Current of one colour channel at full brightness; about 20 mA for a WS2812B");
    idleMilliampsPerLedLabel =
        MakeNamed<QLabel>("lblIdleMilliampsPerLed", powerGroup, "Per LED when dark (0-10 mA)");
    idleMilliampsPerLedEdit = MakeNamed<QLineEdit>("edIdleMilliampsPerLed", powerGroup);
    powerEstimateLabel = MakeNamed<QLabel>("lblPowerEstimate", powerGroup);
    powerEstimateLabel->setWordWrap(true);

    auto* grid = new QGridLayout(powerGroup);
    int row = 0;
    grid->addWidget(powerLimitEnabledCheckBox, row++, 0, 1, 3);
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
    const int baud = StrToIntDef(serialPortBaudrateEdit->text().toStdString(), 0);
    const int leds = StrToIntDef(ledCountComboBox->currentText().toStdString(), 0);
    // A few small sysfs reads, as the port list makes.
    const std::string driver = ComPort::DriverOfPort(
        ComPort::DevicePath(serialPortsComboBox->currentText().toStdString()));
    ws2812TimingLabel->setText(QString::fromStdString(
        AdapterCheck::DialogText(driver, baud, static_cast<std::size_t>(leds < 0 ? 0 : leds))));
}

void SettingsDialog::ShowPowerEstimate() {
    powerEstimateLabel->setText(
        QString::fromStdString(PowerEstimateText(lastFrameLoad, TypedPowerBudget())));
}

bool SettingsDialog::AskWithMessageBox(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void SettingsDialog::setVisible(bool visible) {
    if (visible && !isVisible()) {
        FillFromSettings();
        CenterOnScreen();
    }
    QDialog::setVisible(visible);
}

void SettingsDialog::CenterOnScreen() {
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void SettingsDialog::FillFromSettings() {
    if (target != nullptr) working = *target;

    alwaysOnTopCheckBox->setChecked(working.frmMain.alwaysOnTop);
    startMinimizedToTrayCheckBox->setChecked(working.frmMain.startMinimizedToTray);
    autostartCheckBox->setChecked(working.frmMain.autostart);

    fraLogConf->Load();
    fraAudioVisualisationConf->Load();
    fraSpectrumAnalyzerConf->Load();

    CheckAutostartRegistration();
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
    ShowPowerEstimate();
    ShowWs2812Timing();
}

void SettingsDialog::CheckAutostartRegistration() {
    std::string name;
    std::string data;
    GetAutostartEntry(name, data);
    const bool registered = IsAutostartRegistered(name, data);
    const bool wanted = working.frmMain.autostart;
    if (registered == wanted) return;

    const QString text = QString::asprintf(
        "Actual autostart registration (%s) does not match the current setting (%s).\n\n"
        "Update the registration now to match the setting?",
        EnabledText(registered), EnabledText(wanted));
    if (!askYesNo || !askYesNo(this, windowTitle(), text)) return;
    if (wanted) {
        RegisterAutostart(name, data);
    } else {
        UnregisterAutostart(name);
    }
}

void SettingsDialog::FillSerialPortList() {
    if (ComPort::EnumeratePorts(ports) != ComPort::PortListResult::kOk)
        Logger::Instance().Print("Error enumerating ports\n");
    serialPortsComboBox->clear();
    for (const ComPort::PortInfo& port : ports) {
        serialPortsComboBox->addItem(QString::fromStdString(port.name));
    }
    serialPortsComboBox->setCurrentIndex(serialPortsComboBox->count() > 0 ? 0 : -1);
}

void SettingsDialog::onAlwaysOnTopClicked() {
    working.frmMain.alwaysOnTop = alwaysOnTopCheckBox->isChecked();
}

void SettingsDialog::onApplyClicked() {
    fraLogConf->Save();
    fraAudioVisualisationConf->Save();
    fraSpectrumAnalyzerConf->Save();

    working.frmMain.startMinimizedToTray = startMinimizedToTrayCheckBox->isChecked();
    working.frmMain.autostart = autostartCheckBox->isChecked();

    // Written or removed on every Apply, so that Apply also repairs a registration that was
    // changed behind the program's back.
    std::string name;
    std::string data;
    GetAutostartEntry(name, data);
    if (working.frmMain.autostart) {
        RegisterAutostart(name, data);
    } else {
        UnregisterAutostart(name);
    }

    working.serialPort.name = serialPortsComboBox->currentText().toStdString();
    working.serialPort.baud =
        StrToIntDef(serialPortBaudrateEdit->text().toStdString(), working.serialPort.baud);
    working.serialPort.openAtStartup = serialPortOpenAtStartupCheckBox->isChecked();
    working.serialPort.autoReinit = serialPortAutoReinitCheckBox->isChecked();

    const int ledCount = StrToIntDef(ledCountComboBox->currentText().toStdString(), -1);
    if (ledCount >= 1 && ledCount <= kMaxLedCount) {
        working.ws2812.ledCount = static_cast<unsigned>(ledCount);
    }
    working.ws2812.manualControl.resize(working.ws2812.ledCount, Ws2812Color{});
    working.ws2812.turnOffOnClose = turnOffOnCloseCheckBox->isChecked();

    // A number outside its range keeps the stored value, as it would in the settings file.
    working.ws2812.powerLimitEnabled = powerLimitEnabledCheckBox->isChecked();
    const PowerBudget budget = TypedPowerBudget();
    working.ws2812.supplyMilliamps = budget.supplyMilliamps;
    working.ws2812.milliampsPerChannel = budget.milliampsPerChannel;
    working.ws2812.idleMilliampsPerLed = budget.idleMilliampsPerLed;

    if (target != nullptr) *target = working;
    accept();
}

void SettingsDialog::onCancelClicked() {
    reject();
}
