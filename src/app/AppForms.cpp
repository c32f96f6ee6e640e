#include "AppForms.h"

#include "AboutBox.h"
#include "Animations.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "ManualControl.h"
#include "OneForAll.h"
#include "Paths.h"
#include "Settings.h"
#include "SettingsDialog.h"

AppForms::~AppForms() {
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
    // The audio pages, "Audio VU meter" and "Audio Spectrum Analyzer", are created here, in
    // that order, once they are part of the program.
    return forms;
}
