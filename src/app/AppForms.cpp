#include "app/AppForms.h"

#include "app/AboutBox.h"
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "pages/Animations.h"
#include "pages/AudioVisualisation.h"
#include "pages/ManualControl.h"
#include "pages/OneForAll.h"
#include "pages/SpectrumAnalyzer.h"
#include "settings/Paths.h"
#include "settings/Settings.h"

AppForms::~AppForms() {
    frmWS2812SpectrumAnalyzer.reset();
    frmWS2812AudioVisualisation.reset();
    frmWS2812OneForAll.reset();
    frmWS2812Animations.reset();
    frmWS2812ManualControl.reset();
    frmAbout.reset();
    frmSettings.reset();
    // Before the main window, which releases the log: the log window stops listening first.
    frmLog.reset();
    frmMain.reset();
}

std::unique_ptr<AppForms> CreateAppForms() {
    auto forms = std::make_unique<AppForms>();
    forms->frmMain = std::make_unique<TfrmMain>();
    forms->frmSettings = std::make_unique<TfrmSettings>(forms->frmMain.get());
    forms->frmAbout = std::make_unique<TfrmAbout>(forms->frmMain.get());
    forms->frmLog =
        std::make_unique<TfrmLog>(appSettings.logging, LogFilePath(ExecutableBaseName()));
    forms->frmWS2812ManualControl = std::make_unique<TfrmWS2812ManualControl>();
    forms->frmWS2812Animations = std::make_unique<TfrmWS2812Animations>();
    forms->frmWS2812OneForAll = std::make_unique<TfrmWS2812OneForAll>();
    forms->frmWS2812AudioVisualisation = std::make_unique<TfrmWS2812AudioVisualisation>();
    forms->frmWS2812SpectrumAnalyzer = std::make_unique<TfrmWS2812SpectrumAnalyzer>();
    return forms;
}
