/*
 * Builds a fixed-size About dialog showing the program name, the version read from the running
 * executable's file, the build time, the debug and sanitizer flags, a clickable path to the
 * executable and the read-only jsoncpp licence. The constructor stores the executable path once.
 * The version lookup and the click handler that opens the executable's folder both reuse it. Each
 * show the program itself triggers recentres the dialog on the primary screen's available area.
 */
#include "app/AboutBox.h"

#include <string>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "app/BuildInfo.h"
#include "app/ClickableLabel.h"
#include "app/JsonCppLicense.h"
#include "app/ProgramIdentity.h"
#include "settings/Version.h"

namespace {

// Makes the text selectable and names the label so it can be found by object name; the label is
// returned so the caller can restyle it, as the product name does.
QLabel* AddLabel(QVBoxLayout* layout, const char* name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About");
    // Must be set before the version lookup and the path label below, which both read it.
    executablePath = QCoreApplication::applicationFilePath();

    auto* layout = new QVBoxLayout(this);
    // A fixed-size box: the layout decides its size once.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName("iconLabel");
    iconLabel->setPixmap(ProgramIcon().pixmap(64, 64));
    layout->addWidget(iconLabel);

    QLabel* productNameLabel = AddLabel(layout, "lblProductName", "Pixtrel");
    QFont productFont = productNameLabel->font();
    // Scales the inherited size, e.g. 9 pt becomes 14.4 pt.
    productFont.setPointSizeF(productFont.pointSizeF() * 1.6);
    productFont.setBold(true);
    productNameLabel->setFont(productFont);

    const std::string version = GetFileVersionString(executablePath.toStdString());
    AddLabel(layout, "lblVersion", "Version " + QString::fromStdString(version));
    AddLabel(layout, "lblBuildTimestamp", QString("Built ") + BuildDateTime());
    AddLabel(layout, "lblDebugBuild", QString("Debug build: ") + (IsDebugBuild() ? "yes" : "no"));
    AddLabel(layout, "lblSanitizers",
             QString("Run-time checks (sanitizers): ") + (IsSanitizedBuild() ? "on" : "off"));

    auto* executablePathLabel = new ClickableLabel(executablePath, this);
    executablePathLabel->setObjectName("lblExecutablePath");
    executablePathLabel->setToolTip("Open the folder of the executable");
    QFont linkFont = executablePathLabel->font();
    linkFont.setUnderline(true);
    executablePathLabel->setFont(linkFont);
    connect(executablePathLabel, &ClickableLabel::clicked, this,
            [this] { OpenExecutableFolder(); });
    layout->addWidget(executablePathLabel);

    AddLabel(layout, "lblLicense", "JSON library (jsoncpp) licence:");
    auto* memLicense = new QPlainTextEdit(this);
    memLicense->setObjectName("memLicense");
    memLicense->setReadOnly(true);
    memLicense->setPlainText(kJsonCppLicenseText);
    memLicense->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With SetFixedSize, this box's 560x220 largely decides the dialog's width.
    memLicense->setFixedSize(560, 220);
    layout->addWidget(memLicense);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* okButton = new QPushButton("OK", this);
    okButton->setObjectName("btnOk");
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(okButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void AboutBox::OpenExecutableFolder() const {
    // absolutePath() of a file gives its containing directory, e.g. /usr/bin/pixtrel becomes
    // /usr/bin.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(executablePath).absolutePath()));
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore, so a box the user moved is
    // not pulled back to the centre.
    if (event->spontaneous()) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // frameGeometry includes the window decorations, so the whole outer window is centred.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
