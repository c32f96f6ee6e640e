#pragma once

#include <cstdint>

#include <QString>
#include <QWidget>

class PageHost;
struct Settings;

// Common base of the LED-mode pages. A page is never a window of its own: it docks itself into
// a tab of its host's page control while it is constructed and fills it.
class LedPage : public QWidget {
    Q_OBJECT
public:
    // Docks the page as a tab captioned `title`.
    LedPage(PageHost& host, const QString& title);

    // The main window hands every page the configured number of LEDs through this.
    virtual void SetLedCount(std::uint32_t count) = 0;
    // Once, at start-up: a page that can start by itself does so when its settings say so.
    virtual void StartIfSetToStartByItself() {}
    // After the settings dialog: the page takes over what it shows of the settings.
    virtual void ApplySettings() {}

    std::uint32_t ledCount = 0;  // 0 until the first SetLedCount

protected:
    PageHost& host;
    // The host's settings, which the page reads and stores its own part of.
    Settings& settings;
};
