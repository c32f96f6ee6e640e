#pragma once

#include <QSize>

class QWidget;

// Keeps the top-level `window` at least `floor` and at least as large as its layout needs, also
// when that need grows after creation (pages docked later, a desktop font larger than the one
// the layout was drawn for). A smaller size given to the window is raised to that.
void KeepAtLeastLayoutMinimum(QWidget* window, QSize floor = QSize(0, 0));
