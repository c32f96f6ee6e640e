#pragma once

#include <memory>

#include "app/StartOptions.h"
#include "audio/AudioBackend.h"
#include "ledout/OutputEngine.h"
#include "ledout/PortList.h"

struct Settings;
class MainWindow;
class AboutBox;
class SettingsDialog;
class LogWindow;
class ManualControlPage;
class AnimationsPage;
class OneForAllPage;
class AudioVisualisationPage;
class SpectrumAnalyzerPage;

// Every form of the program, created once at start and destroyed together at the end, the
// pages first (they were created last and live inside the main window's tabs), the main window
// last. Everything here prints to the log handed to CreateAppForms, which must outlive it.
struct AppForms {
    AppForms(Logger& log, Settings& settings);
    ~AppForms();
    AppForms(const AppForms&) = delete;
    AppForms& operator=(const AppForms&) = delete;

    // The strip's adapter; the main window opens and closes it, the pages hand it frames. Made
    // first and gone last, so that every form that refers to it goes before it.
    OutputEngine output;
    // The run's settings, which the caller owns; the forms read and change them.
    Settings& settings;
    // The serial ports the settings dialog offers, as last enumerated.
    ComPort::PortList ports;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<SettingsDialog> settingsDialog;
    std::unique_ptr<AboutBox> aboutBox;
    std::unique_ptr<LogWindow> logWindow;
    std::unique_ptr<ManualControlPage> manualControlPage;
    std::unique_ptr<AnimationsPage> animationsPage;
    std::unique_ptr<OneForAllPage> oneForAllPage;
    std::unique_ptr<AudioVisualisationPage> audioVisualisationPage;
    std::unique_ptr<SpectrumAnalyzerPage> spectrumAnalyzerPage;
};

// Creates the forms in the program's fixed order. The main window comes first and is complete
// (settings loaded) before any other form exists; each LED-mode page docks itself as a tab
// while it is created, so the tab order is the creation order. The audio pages capture
// through `audio`; `options` are the command line's choices for this run. Every form and the
// output engine's thread print to `log`. The forms work on `settings`, which must outlive them;
// the main window loads the settings file into it.
std::unique_ptr<AppForms> CreateAppForms(Logger& log, Settings& settings, AudioBackend audio,
                                         const StartOptions& options = {});
