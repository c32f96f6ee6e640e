#pragma once

#include <vector>

#include <QMetaObject>

class QTabWidget;
class QWidget;

// Docks the LED-mode pages into the main window's page control, one tab each, in the order the
// pages are created; that order is the tab index stored in the settings.
class TabManager {
public:
    // `pages` is the main window's `pages`.
    explicit TabManager(QTabWidget* pages) : pages_(pages) {}
    ~TabManager();
    TabManager(const TabManager&) = delete;
    TabManager& operator=(const TabManager&) = delete;

    QTabWidget* PageControl() const { return pages_; }

    // Adds a tab captioned with the form's window title and embeds the form in it.
    void AddForm(QWidget* form);

    // The docked forms in docking order; they are not owned.
    const std::vector<QWidget*>& Forms() const { return forms_; }

private:
    QTabWidget* pages_;
    std::vector<QWidget*> forms_;
    std::vector<QMetaObject::Connection> destroyedConnections_;
};
