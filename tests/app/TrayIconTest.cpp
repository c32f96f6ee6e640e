// The tray icon on the offscreen platform, which has no notification area: the icon keeps its
// state and reports clicks (delivered the way Qt delivers them), but shows nothing.

#include <gtest/gtest.h>

#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/TrayIcon.h"

namespace {

// The QSystemTrayIcon that TrayIcon keeps as a child named systemTrayIcon; null if there is none.
QSystemTrayIcon* SystemIcon(TrayIcon& tray) {
    return tray.findChild<QSystemTrayIcon*>("systemTrayIcon");
}

// Any non-null picture will do; a filled 16x16 pixmap is enough to tell a set icon from a null
// one.
QIcon SomeIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    return QIcon(picture);
}

TEST(TrayIconTest, WithoutANotificationAreaEveryOperationIsHarmless) {
    EXPECT_FALSE(TrayIcon::IsAvailable());
    auto owner = std::make_unique<QWidget>();
    auto* tray = new TrayIcon(owner.get());
    EXPECT_FALSE(tray->Visible());
    EXPECT_FALSE(SystemIcon(*tray)->isVisible());
    // Even before any SetIcon, the system icon already has a picture.
    EXPECT_FALSE(SystemIcon(*tray)->icon().isNull());
    tray->SetIcon(SomeIcon());
    tray->SetHint("Pixtrel");
    tray->SetVisible(true);
    // A second SetVisible(true) must leave the same state as one.
    tray->SetVisible(true);
    EXPECT_TRUE(tray->Visible());
    EXPECT_TRUE(SystemIcon(*tray)->isVisible());
    EXPECT_FALSE(tray->Icon().isNull());
    EXPECT_EQ(tray->Hint(), "Pixtrel");
    EXPECT_EQ(SystemIcon(*tray)->toolTip(), "Pixtrel");
    tray->SetVisible(false);
    EXPECT_FALSE(tray->Visible());
    EXPECT_FALSE(SystemIcon(*tray)->isVisible());
    tray->SetVisible(true);

    // An empty picture would leave nothing to click on; a stand-in is shown instead.
    tray->SetIcon(QIcon());
    // Icon() returns exactly what was set, the null icon, while the system icon keeps a non-null
    // picture.
    EXPECT_TRUE(tray->Icon().isNull());
    EXPECT_FALSE(SystemIcon(*tray)->icon().isNull());

    // Owned: it goes with its owner, taking the icon with it.
    QPointer<TrayIcon> watch(tray);
    QPointer<QSystemTrayIcon> watchIcon(SystemIcon(*tray));
    owner.reset();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(watchIcon.isNull());
}

TEST(TrayIconTest, TipIsCutTo127Characters) {
    const QString surrogatePair = QString::fromUtf8("\xF0\x9F\x92\xA1");  // one character
    struct Case {
        QString hint;
        QString tip;
    };
    // Empty, under, at and over the 127-unit limit, then a surrogate pair straddling it. Hint()
    // always keeps the full text; only the tooltip and TipFor are cut.
    const Case cases[] = {
        {"", ""},
        {QString(126, 'a'), QString(126, 'a')},
        {QString(127, 'b'), QString(127, 'b')},
        {QString(128, 'c'), QString(127, 'c')},
        {QString(300, 'd'), QString(127, 'd')},
        // Half a character would show as garbage; the whole one is dropped instead.
        {QString(126, 'e') + surrogatePair, QString(126, 'e')},
        {QString(125, 'f') + surrogatePair + "g", QString(125, 'f') + surrogatePair},
    };
    TrayIcon tray(nullptr);
    tray.SetVisible(true);
    for (const Case& c : cases) {
        tray.SetHint(c.hint);
        EXPECT_EQ(tray.Hint(), c.hint) << c.hint.size();
        EXPECT_EQ(SystemIcon(tray)->toolTip(), c.tip) << c.hint.size();
        EXPECT_EQ(TrayIcon::TipFor(c.hint), c.tip) << c.hint.size();
    }
}

TEST(TrayIconTest, LeftClickTogglesTheOwnersWindow) {
    QWidget window;
    TrayIcon tray(&window);
    std::vector<TrayIcon*> senders;
    // Records the sender, to show that it is this tray both times, and toggles the window, so two
    // clicks show and then hide it.
    tray.onLeftButtonDown = [&](TrayIcon* sender) {
        senders.push_back(sender);
        window.setVisible(!window.isVisible());
    };

    QSystemTrayIcon* icon = SystemIcon(tray);
    ASSERT_NE(icon, nullptr);
    // Emitting activated directly is how Qt reports a click; Trigger is the left button.
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(senders, (std::vector<TrayIcon*>{&tray, &tray}));

    // Other buttons are not the left-button event.
    emit icon->activated(QSystemTrayIcon::Context);
    emit icon->activated(QSystemTrayIcon::MiddleClick);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(senders.size(), 2u);
}

TEST(TrayIconTest, EachClickKindReachesOnlyItsOwnEvent) {
    TrayIcon tray(nullptr);
    QSystemTrayIcon* icon = SystemIcon(tray);
    // Unassigned events are skipped.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick,
                        QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}) {
        emit icon->activated(reason);
    }

    std::vector<const char*> calls;
    tray.onLeftButtonDown = [&](TrayIcon*) { calls.push_back("left"); };
    tray.onLeftDoubleClick = [&](TrayIcon*) { calls.push_back("double"); };
    tray.onRightButtonUp = [&](TrayIcon*) { calls.push_back("right"); };
    // Emitted as Context, DoubleClick, Trigger, MiddleClick. MiddleClick has no callback, so three
    // calls come in that order: right, double, left.
    emit icon->activated(QSystemTrayIcon::Context);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(calls, (std::vector<const char*>{"right", "double", "left"}));
}

TEST(TrayIconTest, PopupMenuIsTheContextMenuAndIsForgottenWhenDestroyed) {
    TrayIcon tray(nullptr);
    // No menu until one is set.
    EXPECT_EQ(tray.PopupMenu(), nullptr);
    auto menu = std::make_unique<QMenu>();
    menu->addAction("Show");
    menu->addAction("Exit");
    tray.SetPopupMenu(menu.get());
    EXPECT_EQ(tray.PopupMenu(), menu.get());
    EXPECT_EQ(SystemIcon(tray)->contextMenu(), menu.get());

    menu.reset();
    // Destroying the menu clears the tray's reference, so PopupMenu returns null rather than the
    // old address.
    EXPECT_EQ(tray.PopupMenu(), nullptr);
    // A right click after that opens nothing and calls nothing.
    emit SystemIcon(tray)->activated(QSystemTrayIcon::Context);

    // Clearing also reaches the system icon's context menu.
    tray.SetPopupMenu(nullptr);
    EXPECT_EQ(SystemIcon(tray)->contextMenu(), nullptr);
}

}  // namespace
