/*
 * Builds and tears down the program's set of forms. CreateAppForms first makes the AppForms
 * holder, whose output engine exists before any form. It then makes the main window, then the
 * settings dialog, about box and log window, hands those three to the main window, and last
 * creates the pages that dock into the main window's host. The destructor runs roughly in reverse:
 * the pages and secondary forms go first, then the output engine is stopped, then the main window
 * goes.
 */
#include "app/AppForms.h"

#include "app/AboutBox.h"
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "pages/AnimationsPage.h"
#include "pages/AudioVisualisationPage.h"
#include "pages/ManualControlPage.h"
#include "pages/OneForAllPage.h"
#include "pages/SpectrumAnalyzerPage.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "shell/PageHost.h"

AppForms::AppForms(Logger& log, Settings& settings) : output(log), settings(settings) {}

AppForms::~AppForms() {
    // The pages were docked into the main window's host last, so they go first, while that host
    // still exists.
    spectrumAnalyzerPage.reset();
    audioVisualisationPage.reset();
    oneForAllPage.reset();
    animationsPage.reset();
    manualControlPage.reset();
    aboutBox.reset();
    settingsDialog.reset();
    logWindow.reset();
    // The adapter's thread may still be turning the strip off: it stops here, before the main
    // window whose close sequence asked for that goes.
    output.Stop();
    mainWindow.reset();
}

std::unique_ptr<AppForms> CreateAppForms(Logger& log, Settings& settings, AudioBackend audio,
                                         const StartOptions& options) {
    auto forms = std::make_unique<AppForms>(log, settings);
    // The main window takes the engine by reference; the engine is a member of the holder made on
    // the line above, so it is already constructed here.
    forms->mainWindow = std::make_unique<MainWindow>(log, settings, forms->output, audio, options);
    forms->settingsDialog =
        std::make_unique<SettingsDialog>(log, forms->ports, forms->mainWindow.get());
    forms->aboutBox = std::make_unique<AboutBox>(forms->mainWindow.get());
    forms->logWindow =
        std::make_unique<LogWindow>(log, settings.logging, LogFilePath(ExecutableBaseName()));
    // Attached only after all three forms exist, so the main window is never handed a null pointer
    // for any of them.
    forms->mainWindow->AttachForms(forms->settingsDialog.get(), forms->aboutBox.get(),
                                   forms->logWindow.get());

    // Each page docks itself as a tab while it is constructed, so the order of the next five lines
    // is the tab order.
    PageHost& host = forms->mainWindow->Host();
    forms->manualControlPage = std::make_unique<ManualControlPage>(host);
    forms->animationsPage = std::make_unique<AnimationsPage>(host);
    forms->oneForAllPage = std::make_unique<OneForAllPage>(host);
    forms->audioVisualisationPage = std::make_unique<AudioVisualisationPage>(host);
    forms->spectrumAnalyzerPage = std::make_unique<SpectrumAnalyzerPage>(host);
    return forms;
}
