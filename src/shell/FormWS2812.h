#pragma once

#include <cstdint>

#include <QWidget>

// Common base of the LED-mode pages. A page is never a window of its own: it docks itself into
// a tab of the main window (see TabManager) and fills it.
class FormWS2812 : public QWidget {
    Q_OBJECT
public:
    explicit FormWS2812(QWidget* parent = nullptr);

    // The main window hands every page the configured number of LEDs through this.
    virtual void SetLedCount(std::uint32_t count) = 0;

    std::uint32_t ledCount = 0;  // 0 until the first SetLedCount
};
