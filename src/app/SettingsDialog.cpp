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

#include "app/AudioVisualisationConfFrame.h"
#include "app/Autostart.h"
#include "app/LogConfFrame.h"
#include "app/PowerSettings.h"
#include "app/SpectrumAnalyzerConfFrame.h"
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

TfrmSettings::TfrmSettings(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      askYesNo(&TfrmSettings::AskWithMessageBox) {
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    setFixedSize(kClientWidth, kClientHeight);

    pages = new QTabWidget(this);
    pages->setObjectName("pages");
    tsGeneral = CreateGeneralPage();
    tsLogging = NewPage(pages, "tsLogging", "Logging");
    tsSerialPort = CreateSerialPortPage();
    tsAudioVisualisation = NewPage(pages, "tsAudioVisualisation", "Audio VU meter");
    tsSpectrumAnalyzer = NewPage(pages, "tsSpectrumAnalyzer", "Audio Spectrum Analyzer");

    fraLogConf = new TfraLogConf(tsLogging, &working.logging);
    PutFrameOnPage(tsLogging, fraLogConf);
    fraAudioVisualisationConf =
        new TfraAudioVisualisationConf(tsAudioVisualisation, &working.audioVisualisation);
    PutFrameOnPage(tsAudioVisualisation, fraAudioVisualisationConf);
    fraSpectrumAnalyzerConf =
        new TfraSpectrumAnalyzerConf(tsSpectrumAnalyzer, &working.spectrumAnalyzer);
    PutFrameOnPage(tsSpectrumAnalyzer, fraSpectrumAnalyzerConf);
    pages->setCurrentWidget(tsGeneral);

    btnApply = new QPushButton("Apply", this);
    btnApply->setObjectName("btnApply");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    // Return in a text field must not apply the dialog behind the user's back.
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    connect(btnApply, &QPushButton::clicked, this, &TfrmSettings::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSettings::btnCancelClick);
    connect(chbAlwaysOnTop, &QCheckBox::clicked, this, &TfrmSettings::chbAlwaysOnTopClick);
}

QWidget* TfrmSettings::CreateGeneralPage() {
    QWidget* page = NewPage(pages, "tsGeneral", "General");
    chbAlwaysOnTop = MakeNamed<QCheckBox>("chbAlwaysOnTop", page, "Window always on top");
    chbStartMinimizedToTray =
        MakeNamed<QCheckBox>("chbStartMinimizedToTray", page, "Start minimized to tray");
    chbAutostart =
        MakeNamed<QCheckBox>("chbAutostart", page, "Run automatically at login (autostart)");

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chbAlwaysOnTop);
    layout->addWidget(chbStartMinimizedToTray);
    layout->addWidget(chbAutostart);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmSettings::CreateSerialPortPage() {
    QWidget* page = NewPage(pages, "tsSerialPort", "Serial Port / WS2812");
    chbSerialPortOpenAtStartup =
        MakeNamed<QCheckBox>("chbSerialPortOpenAtStartup", page, "Open at startup");
    chbSerialPortAutoReinit = MakeNamed<QCheckBox>("chbSerialPortAutoReinit", page, "Auto reinit");

    lblSerialPortName = MakeNamed<QLabel>("lblSerialPortName", page, "Name");
    cbSerialPorts = new QComboBox(page);
    cbSerialPorts->setObjectName("cbSerialPorts");
    cbSerialPorts->setEditable(true);
    cbSerialPorts->setInsertPolicy(QComboBox::NoInsert);

    lblSerialPortBaudrate = MakeNamed<QLabel>("lblSerialPortBaudrate", page, "Baudrate");
    edSerialPortBaudrate = new QLineEdit(page);
    edSerialPortBaudrate->setObjectName("edSerialPortBaudrate");

    lblLedCount = MakeNamed<QLabel>("lblLedCount", page, "LED count");
    cbLedCount = new QComboBox(page);
    cbLedCount->setObjectName("cbLedCount");
    cbLedCount->setEditable(true);
    cbLedCount->setInsertPolicy(QComboBox::NoInsert);
    cbLedCount->addItems({"1", "2", "3", "4", "8", "16", "24", "32", "40", "48", "56", "64"});

    lblWs2812Timing = MakeNamed<QLabel>("lblWs2812Timing", page);
    lblWs2812Timing->setWordWrap(true);
    connect(edSerialPortBaudrate, &QLineEdit::textChanged, this, &TfrmSettings::ShowWs2812Timing);
    connect(cbLedCount, &QComboBox::currentTextChanged, this, &TfrmSettings::ShowWs2812Timing);
    connect(cbSerialPorts, &QComboBox::currentTextChanged, this, &TfrmSettings::ShowWs2812Timing);

    chbTurnOffOnClose = MakeNamed<QCheckBox>("chbTurnOffOnClose", page,
                                             "Turn off LEDs when the application closes");

    for (QWidget* field :
         {static_cast<QWidget*>(cbSerialPorts), static_cast<QWidget*>(edSerialPortBaudrate),
          static_cast<QWidget*>(cbLedCount)}) {
        field->setMinimumWidth(160);
    }

    auto* grid = new QGridLayout(page);
    int row = 0;
    grid->addWidget(chbSerialPortOpenAtStartup, row++, 0, 1, 3);
    grid->addWidget(chbSerialPortAutoReinit, row++, 0, 1, 3);
    grid->addWidget(lblSerialPortName, row, 0);
    grid->addWidget(cbSerialPorts, row++, 1);
    grid->addWidget(lblSerialPortBaudrate, row, 0);
    grid->addWidget(edSerialPortBaudrate, row++, 1);
    grid->addWidget(lblLedCount, row, 0);
    grid->addWidget(cbLedCount, row++, 1);
    grid->addWidget(lblWs2812Timing, row++, 0, 1, 3);
    grid->addWidget(chbTurnOffOnClose, row++, 0, 1, 3);
    grid->addWidget(CreatePowerGroup(page), row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QGroupBox* TfrmSettings::CreatePowerGroup(QWidget* page) {
    grpPower = MakeNamed<QGroupBox>("grpPower", page, "Power");
    chbPowerLimitEnabled = MakeNamed<QCheckBox>("chbPowerLimitEnabled", grpPower,
                                                "Dim frames that would draw more than the supply");
    lblSupplyMilliamps =
        MakeNamed<QLabel>("lblSupplyMilliamps", grpPower, "Supply current (100-100000 mA)");
    edSupplyMilliamps = MakeNamed<QLineEdit>("edSupplyMilliamps", grpPower);
    lblMilliampsPerChannel =
        MakeNamed<QLabel>("lblMilliampsPerChannel", grpPower, "Per channel at 255 (1-60 mA)");
    edMilliampsPerChannel = MakeNamed<QLineEdit>("edMilliampsPerChannel", grpPower);
    edMilliampsPerChannel->setToolTip(
        "Current of one colour channel at full brightness; about 20 mA for a WS2812B");
    lblIdleMilliampsPerLed =
        MakeNamed<QLabel>("lblIdleMilliampsPerLed", grpPower, "Per LED when dark (0-10 mA)");
    edIdleMilliampsPerLed = MakeNamed<QLineEdit>("edIdleMilliampsPerLed", grpPower);
    lblPowerEstimate = MakeNamed<QLabel>("lblPowerEstimate", grpPower);
    lblPowerEstimate->setWordWrap(true);

    auto* grid = new QGridLayout(grpPower);
    int row = 0;
    grid->addWidget(chbPowerLimitEnabled, row++, 0, 1, 3);
    for (auto [label, edit] : {std::pair{lblSupplyMilliamps, edSupplyMilliamps},
                               std::pair{lblMilliampsPerChannel, edMilliampsPerChannel},
                               std::pair{lblIdleMilliampsPerLed, edIdleMilliampsPerLed}}) {
        edit->setMaximumWidth(90);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        connect(edit, &QLineEdit::textChanged, this, &TfrmSettings::ShowPowerEstimate);
    }
    grid->addWidget(lblPowerEstimate, row++, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    return grpPower;
}

PowerBudget TfrmSettings::TypedPowerBudget() const {
    const Settings::WS2812& stored = working.ws2812;
    PowerBudget budget;
    budget.supplyMilliamps =
        TypedInRange(edSupplyMilliamps, kSupplyMilliamps, stored.supplyMilliamps);
    budget.milliampsPerChannel =
        TypedInRange(edMilliampsPerChannel, kMilliampsPerChannel, stored.milliampsPerChannel);
    budget.idleMilliampsPerLed =
        TypedInRange(edIdleMilliampsPerLed, kIdleMilliampsPerLed, stored.idleMilliampsPerLed);
    return budget;
}

void TfrmSettings::ShowWs2812Timing() {
    const int baud = StrToIntDef(edSerialPortBaudrate->text().toStdString(), 0);
    const int leds = StrToIntDef(cbLedCount->currentText().toStdString(), 0);
    // A few small sysfs reads, as the port list makes.
    const std::string driver =
        ComPort::DriverOfPort(ComPort::DevicePath(cbSerialPorts->currentText().toStdString()));
    lblWs2812Timing->setText(QString::fromStdString(
        AdapterCheck::DialogText(driver, baud, static_cast<std::size_t>(leds < 0 ? 0 : leds))));
}

void TfrmSettings::ShowPowerEstimate() {
    lblPowerEstimate->setText(
        QString::fromStdString(PowerEstimateText(lastFrameLoad, TypedPowerBudget())));
}

bool TfrmSettings::AskWithMessageBox(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void TfrmSettings::setVisible(bool visible) {
    if (visible && !isVisible()) {
        FormShow();
        CenterOnScreen();
    }
    QDialog::setVisible(visible);
}

void TfrmSettings::CenterOnScreen() {
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TfrmSettings::FormShow() {
    if (target != nullptr) working = *target;

    chbAlwaysOnTop->setChecked(working.frmMain.alwaysOnTop);
    chbStartMinimizedToTray->setChecked(working.frmMain.startMinimizedToTray);
    chbAutostart->setChecked(working.frmMain.autostart);

    fraLogConf->Load();
    fraAudioVisualisationConf->Load();
    fraSpectrumAnalyzerConf->Load();

    CheckAutostartRegistration();
    FillSerialPortList();

    cbSerialPorts->setCurrentText(QString::fromStdString(working.serialPort.name));
    edSerialPortBaudrate->setText(QString::number(working.serialPort.baud));
    chbSerialPortOpenAtStartup->setChecked(working.serialPort.openAtStartup);
    chbSerialPortAutoReinit->setChecked(working.serialPort.autoReinit);
    cbLedCount->setCurrentText(QString::number(working.ws2812.ledCount));
    chbTurnOffOnClose->setChecked(working.ws2812.turnOffOnClose);

    chbPowerLimitEnabled->setChecked(working.ws2812.powerLimitEnabled);
    edSupplyMilliamps->setText(QString::number(working.ws2812.supplyMilliamps));
    edMilliampsPerChannel->setText(QString::number(working.ws2812.milliampsPerChannel));
    edIdleMilliampsPerLed->setText(QString::number(working.ws2812.idleMilliampsPerLed));
    ShowPowerEstimate();
    ShowWs2812Timing();
}

void TfrmSettings::CheckAutostartRegistration() {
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

void TfrmSettings::FillSerialPortList() {
    if (ComPort::EnumeratePorts() != ComPort::PortListResult::kOk)
        CLog::Instance().Print("Error enumerating ports\n");
    cbSerialPorts->clear();
    for (const ComPort::S_COM_PORT& port : comPorts) {
        cbSerialPorts->addItem(QString::fromStdString(port.name));
    }
    cbSerialPorts->setCurrentIndex(cbSerialPorts->count() > 0 ? 0 : -1);
}

void TfrmSettings::chbAlwaysOnTopClick() {
    working.frmMain.alwaysOnTop = chbAlwaysOnTop->isChecked();
}

void TfrmSettings::btnApplyClick() {
    fraLogConf->Save();
    fraAudioVisualisationConf->Save();
    fraSpectrumAnalyzerConf->Save();

    working.frmMain.startMinimizedToTray = chbStartMinimizedToTray->isChecked();
    working.frmMain.autostart = chbAutostart->isChecked();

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

    working.serialPort.name = cbSerialPorts->currentText().toStdString();
    working.serialPort.baud =
        StrToIntDef(edSerialPortBaudrate->text().toStdString(), working.serialPort.baud);
    working.serialPort.openAtStartup = chbSerialPortOpenAtStartup->isChecked();
    working.serialPort.autoReinit = chbSerialPortAutoReinit->isChecked();

    const int ledCount = StrToIntDef(cbLedCount->currentText().toStdString(), -1);
    if (ledCount >= 1 && ledCount <= kMaxLedCount) {
        working.ws2812.ledCount = static_cast<unsigned>(ledCount);
    }
    working.ws2812.manualControl.resize(working.ws2812.ledCount, Ws2812Color{});
    working.ws2812.turnOffOnClose = chbTurnOffOnClose->isChecked();

    // A number outside its range keeps the stored value, as it would in the settings file.
    working.ws2812.powerLimitEnabled = chbPowerLimitEnabled->isChecked();
    const PowerBudget budget = TypedPowerBudget();
    working.ws2812.supplyMilliamps = budget.supplyMilliamps;
    working.ws2812.milliampsPerChannel = budget.milliampsPerChannel;
    working.ws2812.idleMilliampsPerLed = budget.idleMilliampsPerLed;

    if (target != nullptr) *target = working;
    accept();
}

void TfrmSettings::btnCancelClick() {
    reject();
}
