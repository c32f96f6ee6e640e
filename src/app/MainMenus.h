#pragma once

#include <functional>

class QMainWindow;
class QMenu;

// What the main window's menus and the tray icon's menu ask the window to do.
struct MainWindowCommands {
    std::function<void()> showAbout;
    std::function<void()> showSettings;
    std::function<void()> showLog;
    std::function<void()> exit;
    std::function<void()> minimizeToTray;
    std::function<void()> showFromTray;
};

// Builds `window`'s commands and its menu bar (File, View, Configuration, Help), and returns
// the tray icon's menu, which the window owns too.
QMenu* CreateMainMenus(QMainWindow* window, const MainWindowCommands& commands);
