#pragma once

#include <QObject>

class Logger;
struct Settings;
class QMainWindow;

// Where the main window is and how big: restored from the settings at creation, kept on a
// monitor whenever the program shows it, and stored back at the close.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // Watches `window`'s showing and moving from now on.
    WindowPlacement(QMainWindow* window, Logger& log, Settings& settings);

    // Size, position, staying on top and the maximized state from settings.frmMain.
    void restore();
    // Moves the window to the first monitor when no monitor holds it any more.
    void ensureOnScreen();
    // The window's normal geometry and maximized state into settings.frmMain.
    void store();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rememberShownInNormalState();

    QMainWindow* const window;
    Logger& log;
    Settings& settings;
    // Whether the window has been on screen in its normal state (not maximized, minimized or
    // full screen); until then its normal geometry is the frame position it was given.
    bool shownInNormalState = false;
};
