#pragma once

#include <memory>

#include "app/StartOptions.h"
#include "audio/AudioBackend.h"
#include "ledout/OutputEngine.h"

class TfrmMain;
class TfrmAbout;
class TfrmSettings;
class TfrmLog;
class TfrmWS2812ManualControl;
class TfrmWS2812Animations;
class TfrmWS2812OneForAll;
class TfrmWS2812AudioVisualisation;
class TfrmWS2812SpectrumAnalyzer;

// Every form of the program, created once at start and destroyed together at the end, the
// pages first (they were created last and live inside the main window's tabs), the main window
// last (it releases the log).
struct AppForms {
    AppForms() = default;
    ~AppForms();
    AppForms(const AppForms&) = delete;
    AppForms& operator=(const AppForms&) = delete;

    // The strip's adapter; the main window opens and closes it, the pages hand it frames. Made
    // first and gone last, so that every form that refers to it goes before it.
    OutputEngine output;
    std::unique_ptr<TfrmMain> frmMain;
    std::unique_ptr<TfrmSettings> frmSettings;
    std::unique_ptr<TfrmAbout> frmAbout;
    std::unique_ptr<TfrmLog> frmLog;
    std::unique_ptr<TfrmWS2812ManualControl> frmWS2812ManualControl;
    std::unique_ptr<TfrmWS2812Animations> frmWS2812Animations;
    std::unique_ptr<TfrmWS2812OneForAll> frmWS2812OneForAll;
    std::unique_ptr<TfrmWS2812AudioVisualisation> frmWS2812AudioVisualisation;
    std::unique_ptr<TfrmWS2812SpectrumAnalyzer> frmWS2812SpectrumAnalyzer;
};

// Creates the forms in the program's fixed order. The main window comes first and is complete
// (settings loaded) before any other form exists; each LED-mode page docks itself as a tab
// while it is created, so the tab order is the creation order. The audio pages capture
// through `audio`; `options` are the command line's choices for this run.
std::unique_ptr<AppForms> CreateAppForms(AudioBackend audio, const StartOptions& options = {});
