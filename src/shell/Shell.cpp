/*
 * Keeps the status bar given to SetStatusBar, which SetStatusText does nothing without, and tells
 * whether a form is the shown tab of a visible window.
 */
#include "shell/Shell.h"

#include <QStatusBar>
#include <QTabWidget>

#include "shell/TabManager.h"

namespace {
QStatusBar* theStatusBar = nullptr;
}

void SetStatusBar(QStatusBar* statusBar) {
    theStatusBar = statusBar;
}

void SetStatusText(const std::string& text) {
    if (theStatusBar == nullptr) return;
    if (text.empty()) {
        theStatusBar->clearMessage();
    } else {
        theStatusBar->showMessage(QString::fromStdString(text));
    }
}

bool IsPageVisible(const QWidget* form) {
    const QTabWidget* pages = tabManager.PageControl();
    if (pages == nullptr || form == nullptr) return false;
    const QWidget* mainWindow = pages->window();
    // Minimizing belongs to the top-level window, so it is tested there rather than on the page
    // control.
    return mainWindow->isVisible() && !mainWindow->isMinimized() && pages->currentWidget() == form;
}
