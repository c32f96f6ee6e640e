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
#include "shell/PageHost.h"

AppForms::~AppForms() {
    frmWS2812SpectrumAnalyzer.reset();
    frmWS2812AudioVisualisation.reset();
    frmWS2812OneForAll.reset();
    frmWS2812Animations.reset();
    frmWS2812ManualControl.reset();
    frmAbout.reset();
    frmSettings.reset();
    // Before the main window, which releases the log: the log window stops listening first,
    // and the adapter's thread, which may still be turning the strip off, has logged its last.
    frmLog.reset();
    output.Stop();
    frmMain.reset();
}

std::unique_ptr<AppForms> CreateAppForms(AudioBackend audio, const StartOptions& options) {
    auto forms = std::make_unique<AppForms>();
    forms->frmMain = std::make_unique<TfrmMain>(forms->output, audio, options);
    forms->frmSettings = std::make_unique<TfrmSettings>(forms->frmMain.get());
    forms->frmAbout = std::make_unique<TfrmAbout>(forms->frmMain.get());
    forms->frmLog =
        std::make_unique<TfrmLog>(appSettings.logging, LogFilePath(ExecutableBaseName()));
    forms->frmMain->AttachForms(forms->frmSettings.get(), forms->frmAbout.get(),
                                forms->frmLog.get());

    PageHost& host = forms->frmMain->Host();
    forms->frmWS2812ManualControl = std::make_unique<TfrmWS2812ManualControl>(host);
    forms->frmWS2812Animations = std::make_unique<TfrmWS2812Animations>(host);
    forms->frmWS2812OneForAll = std::make_unique<TfrmWS2812OneForAll>(host);
    forms->frmWS2812AudioVisualisation = std::make_unique<TfrmWS2812AudioVisualisation>(host);
    forms->frmWS2812SpectrumAnalyzer = std::make_unique<TfrmWS2812SpectrumAnalyzer>(host);
    return forms;
}
