#pragma once

#include <string>

class QStatusBar;
class QWidget;

// The main window's status bar, for the pages' outcome texts.
void SetStatusBar(QStatusBar* statusBar);
// Shows `text` in the status bar without time-out; an empty text clears it.
void SetStatusText(const std::string& text);

// True only when the main window is visible and not minimized and `form` is the active tab of
// the page control. Pages ask this before painting a preview nobody can see.
bool IsPageVisible(const QWidget* form);
