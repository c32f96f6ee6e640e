#include "shell/TabManager.h"

#include <algorithm>

#include <QTabWidget>

TabManager tabManager;

void TabManager::AddForm(QWidget* form) {
    // The page control shows the form whenever its tab is the active one; showing it here by
    // hand would leave it drawn over the other tabs.
    pages_->addTab(form, form->windowTitle());
    forms_.push_back(form);
    // The list does not own the forms; a form that is destroyed leaves it, so that nobody
    // (UpdateLedCount, a second main window in the same process) reaches a dangling pointer.
    QObject::connect(form, &QObject::destroyed, [this, form] {
        forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    });
}
