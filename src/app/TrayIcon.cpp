#include "app/TrayIcon.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// Shown while the owner has given no picture: an empty icon would be invisible in the
// notification area, and for a program started minimized it is the only way back. Three lit
// LEDs in the strip's colours.
QIcon StandInIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colours[i]);
        painter.drawEllipse(QRectF(1 + i * 10.5, 11, 9, 9));
    }
    return QIcon(picture);
}

}  // namespace

TrayIcon::TrayIcon(QObject* owner) : QObject(owner), trayIcon(new QSystemTrayIcon(this)) {
    setObjectName("trayIcon");
    trayIcon->setObjectName("systemTrayIcon");
    trayIcon->setIcon(StandInIcon());
    connect(trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
}

TrayIcon::~TrayIcon() {
    trayIcon->hide();
}

bool TrayIcon::IsAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Qt puts the icon back by itself when the notification area is restarted or appears later,
// as long as the icon is meant to be visible.
void TrayIcon::SetVisible(bool value) {
    if (value == visible) return;
    trayIcon->setVisible(value);
    visible = value;
}

void TrayIcon::SetIcon(const QIcon& picture) {
    icon = picture;
    trayIcon->setIcon(icon.isNull() ? StandInIcon() : icon);
}

void TrayIcon::SetHint(const QString& text) {
    if (text == hint) return;
    hint = text;
    trayIcon->setToolTip(TipFor(hint));
}

void TrayIcon::SetPopupMenu(QMenu* menu) {
    contextMenu = menu;
    trayIcon->setContextMenu(menu);
}

QString TrayIcon::TipFor(const QString& text) {
    if (text.size() <= kMaxTipLength) return text;
    qsizetype length = kMaxTipLength;
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

void TrayIcon::Activated(int reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            if (onLeftButtonDown) onLeftButtonDown(this);
            break;
        case QSystemTrayIcon::DoubleClick:
            if (onLeftDoubleClick) onLeftDoubleClick(this);
            break;
        case QSystemTrayIcon::Context:
            // Qt opens the context menu itself.
            if (onRightButtonUp) onRightButtonUp(this);
            break;
        default:
            break;
    }
}
