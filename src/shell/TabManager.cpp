#include "shell/TabManager.h"

#include <algorithm>

#include <QTabWidget>

TabManager::~TabManager() {
    // Docked forms may outlive the list (the page control deletes them later).
    for (const QMetaObject::Connection& connection : destroyedConnections_) {
        QObject::disconnect(connection);
    }
}

void TabManager::AddForm(QWidget* form) {
    // The page control shows the form whenever its tab is the active one; showing it here by
    // hand would leave it drawn over the other tabs.
    pages_->addTab(form, form->windowTitle());
    forms_.push_back(form);
    // The list does not own the forms; a form that is destroyed leaves it, so that nobody
    // (UpdateLedCount) reaches a dangling pointer.
    destroyedConnections_.push_back(QObject::connect(form, &QObject::destroyed, [this, form] {
        forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    }));
}
