/*
 * Builds the main window's menu bar and the tray icon's menu out of QActions that each run one of
 * the MainWindowCommands callbacks. NewAction wraps a callback in an action owned by a given
 * QObject, so the action and its connection go when that owner is deleted, and NewMenu adds a
 * named top-level menu to the bar. The About, Settings, Log and Exit actions hang off a hidden
 * "ActionList" object under the window, while the tray's actions belong to the tray menu, which is
 * returned so that the caller can hand it to the tray icon.
 */
#include "app/MainMenus.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* NewAction(const char* name, const QString& caption, QObject* owner,
                   const std::function<void()>& command) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    // The lambda holds its own copy of the callback, so the caller's MainWindowCommands may go out
    // of scope once CreateMainMenus returns; with `owner` as the context, the connection ends when
    // the owner is destroyed.
    QObject::connect(action, &QAction::triggered, owner, [command] { command(); });
    return action;
}

QMenu* NewMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

}  // namespace

QMenu* CreateMainMenus(QMainWindow* window, const MainWindowCommands& commands) {
    // The commands live in one list, as the menus only show them.
    auto* actionList = new QObject(window);
    actionList->setObjectName("ActionList");
    QAction* showAboutAction = NewAction("actShowAbout", "About", actionList, commands.showAbout);
    QAction* showSettingsAction =
        NewAction("actShowSettings", "Settings", actionList, commands.showSettings);
    QAction* showLogAction = NewAction("actShowLog", "Log", actionList, commands.showLog);
    QAction* exitAction = NewAction("exitAction", "E&xit", actionList, commands.exit);
    exitAction->setIcon(QIcon::fromTheme("application-exit"));
    exitAction->setToolTip("Exit");
    exitAction->setStatusTip("Quits the application");

    QMenuBar* mainMenu = window->menuBar();
    mainMenu->setObjectName("MainMenu");
    QMenu* fileMenu = NewMenu(mainMenu, "miFile", "File");
    fileMenu->addAction(
        NewAction("miMinimizeTray", "Minimize to tray", fileMenu, commands.minimizeToTray));
    fileMenu->addAction(exitAction);
    NewMenu(mainMenu, "miView", "View")->addAction(showLogAction);
    NewMenu(mainMenu, "miSettings", "Configuration")->addAction(showSettingsAction);
    NewMenu(mainMenu, "miHelp", "Help")->addAction(showAboutAction);

    auto* trayMenu = new QMenu(window);
    trayMenu->setObjectName("trayMenu");
    QAction* trayShowAction = NewAction("miTrayShow", "Show", trayMenu, commands.showFromTray);
    trayMenu->addAction(trayShowAction);
    trayMenu->setDefaultAction(trayShowAction);
    // The tray's Exit is a separate action from exitAction in the File menu, but both run
    // commands.exit.
    trayMenu->addAction(NewAction("miTrayExit", "Exit", trayMenu, commands.exit));
    return trayMenu;
}
