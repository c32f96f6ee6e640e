#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QSystemTrayIcon;

// The program's icon in the desktop's notification area. It shows a picture and a tip, reports
// clicks on it and opens a menu on a right click. Without a notification area (see
// IsAvailable) every operation still keeps its state, but nothing appears on screen.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // A tip longer than this is cut when shown.
    static constexpr int kMaxTipLength = 127;

    using Event = std::function<void(TrayIcon* sender)>;

    // The icon is not shown until SetVisible(true).
    explicit TrayIcon(QObject* owner);
    // Removes the icon from the notification area.
    ~TrayIcon() override;

    // Whether the desktop has a notification area at the moment.
    static bool IsAvailable();

    void SetVisible(bool visible);
    bool Visible() const { return visible; }
    // Without a picture (a null icon) the icon shows a stand-in, never nothing.
    void SetIcon(const QIcon& picture);
    const QIcon& Icon() const { return icon; }
    // Stores the full text; the tip shows its first kMaxTipLength characters.
    void SetHint(const QString& text);
    const QString& Hint() const { return hint; }

    // The menu a right click opens; not owned. A menu that is destroyed is forgotten.
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return contextMenu; }

    // A single click with the left button, a double click with it, and a right click (after
    // which the popup menu opens). Unassigned events are skipped.
    Event onLeftButtonDown;
    Event onLeftDoubleClick;
    Event onRightButtonUp;

    // The tip shown for a hint: its first kMaxTipLength characters, never half a character.
    static QString TipFor(const QString& hint);

private:
    void Activated(int reason);

    bool visible = false;
    QIcon icon;
    QString hint;
    QPointer<QMenu> contextMenu;
    QSystemTrayIcon* trayIcon = nullptr;
};
