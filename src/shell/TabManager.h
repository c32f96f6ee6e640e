#pragma once

#include <vector>

class QTabWidget;
class QWidget;

// Docks the LED-mode pages into the main window's page control, one tab each, in the order the
// pages are created; that order is the tab index stored in the settings.
class TabManager {
public:
    virtual ~TabManager() = default;

    // The main window's `pages`; must be set before the first AddForm.
    void SetPageControl(QTabWidget* pages) { pages_ = pages; }
    QTabWidget* PageControl() const { return pages_; }

    // Adds a tab captioned with the form's window title and embeds the form in it.
    void AddForm(QWidget* form);

    // The docked forms in docking order; they are not owned.
    const std::vector<QWidget*>& Forms() const { return forms_; }

private:
    QTabWidget* pages_ = nullptr;
    std::vector<QWidget*> forms_;
};

extern TabManager tabManager;
