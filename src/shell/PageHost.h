#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "audio/AudioBackend.h"
#include "common/Ws2812Color.h"
#include "ledout/PowerLimiter.h"
#include "shell/TabManager.h"

class QStatusBar;
class QTabWidget;
class QWidget;
class OutputEngine;
class Logger;
struct Settings;

// What a page gets from the window that hosts it: a tab to dock into, the status bar for its
// outcome texts, whether it is on screen, the program's settings, the LED output engine it hands
// frames to with the power limiter in front of it, the sound service it captures from, and the
// log. The main window makes one and hands it to every page.
class PageHost {
public:
    PageHost(QTabWidget* pages, QStatusBar* statusBar, Logger& log, Settings& settings,
             OutputEngine& output,
             AudioBackend audio);
    // Stops the engine's news before the status bar goes.
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    TabManager& Tabs() { return tabManager; }
    const TabManager& Tabs() const { return tabManager; }

    // Shows `text` in the status bar without time-out; an empty text clears it.
    void SetStatusText(const std::string& text);
    // True only when the hosting window is visible and not minimized and `page` is the active
    // tab. Pages ask this before painting a preview nobody can see.
    bool IsPageVisible(const QWidget* page) const;

    // The settings the program works with; the pages read theirs from here and store their
    // changes here.
    Settings& AppSettings() { return settings; }
    OutputEngine& Output() { return output; }
    Logger& Log() { return log; }

    // Called on this (the GUI) thread after the output engine changed (an open finished, the
    // port was lost); a failed write has already been shown in the status bar. The window that
    // shows the port's state sets it.
    std::function<void()> onOutputChanged;
    const AudioBackend& Audio() const { return audio; }

    PowerLimiter& Power() { return powerLimiter; }
    const PowerLimiter& Power() const { return powerLimiter; }
    // The frame to send for a page's `frame`, within the supply's budget. What the limiter
    // has to tell goes to the handler, which the window that shows it sets.
    const Ws2812Frame& LimitPower(const Ws2812Frame& frame);
    std::function<void(const PowerLimitNotice&)> onPowerNotice;
    // A page has changed a stored setting (a colour, a gain, a device); the window saves the
    // settings soon after, so that a crash does not lose the change.
    void SettingsChanged();
    void SetSettingsChangedHandler(std::function<void()> handler);

private:
    TabManager tabManager;
    QStatusBar* statusBar;
    // Runs on the GUI thread: shows a write that failed since the last look.
    void OutputChanged();

    Logger& log;
    Settings& settings;
    OutputEngine& output;
    std::uint64_t shownWriteFailures = 0;
    AudioBackend audio;
    PowerLimiter powerLimiter;
    std::function<void()> settingsChanged;
};
