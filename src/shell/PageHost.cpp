/*
 * Implements what a page gets from its host. Output-engine news is moved onto the GUI thread, and
 * newly failed writes are shown in the status bar. The host answers whether a page is on screen,
 * runs frames through the power limiter and passes settings changes to the window's handler. The
 * constructor registers the engine callback and the destructor clears it, so the engine stops
 * calling into a host that is gone.
 */
#include "shell/PageHost.h"

#include <utility>

#include "ledout/OutputEngine.h"
#include "shell/WriteStatus.h"

#include <QMetaObject>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>

PageHost::PageHost(QTabWidget* pages, QStatusBar* statusBar, Logger& log, Settings& settings,
                   OutputEngine& output, AudioBackend audio)
    : tabManager(pages),
      statusBar(statusBar),
      log(log),
      settings(settings),
      output(output),
      audio(audio),
      powerLimiter(log) {
    // Starting from the engine's current count keeps failures from before this host existed from
    // being reported as new.
    shownWriteFailures = output.State().writeFailures;
    // The engine calls from its own thread; the news is handled on this one, and dropped when
    // the status bar has gone.
    QPointer<QStatusBar> context(statusBar);
    output.SetOnChange([this, context] {
        QMetaObject::invokeMethod(
            context.data(),
            [this, context] {
                // This runs later on the GUI thread, and by then the status bar may have been
                // destroyed since the call was posted.
                if (context != nullptr) OutputChanged();
            },
            Qt::QueuedConnection);
    });
}

PageHost::~PageHost() {
    output.SetOnChange(nullptr);
}

void PageHost::OutputChanged() {
    const std::uint64_t failures = output.State().writeFailures;
    // Counts are compared rather than flags, so several failures since the last look give one
    // message; for example, shown 3 and now 5 shows the text once and remembers 5.
    if (failures != shownWriteFailures) {
        shownWriteFailures = failures;
        SetStatusText(kWriteFailedText);
    }
    if (onOutputChanged) onOutputChanged();
}

void PageHost::SetStatusText(const std::string& text) {
    if (text.empty()) {
        statusBar->clearMessage();
    } else {
        statusBar->showMessage(QString::fromStdString(text));
    }
}

bool PageHost::IsPageVisible(const QWidget* page) const {
    const QTabWidget* pages = tabManager.PageControl();
    if (page == nullptr) return false;
    const QWidget* window = pages->window();
    return window->isVisible() && !window->isMinimized() && pages->currentWidget() == page;
}

const Ws2812Frame& PageHost::LimitPower(const Ws2812Frame& frame) {
    PowerLimitNotice notice;
    const Ws2812Frame& limited = powerLimiter.Apply(frame, PowerLimiter::Clock::now(), notice);
    // kKeep means the limiter has nothing to tell, so the handler is only called for the other
    // labels.
    if (notice.label != PowerLimitNotice::Label::kKeep && onPowerNotice) onPowerNotice(notice);
    return limited;
}

void PageHost::SettingsChanged() {
    // When no handler has been set, the change is dropped.
    if (settingsChanged) settingsChanged();
}

void PageHost::SetSettingsChangedHandler(std::function<void()> handler) {
    settingsChanged = std::move(handler);
}
