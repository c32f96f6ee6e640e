#include "shell/PageHost.h"

#include <utility>

#include <QStatusBar>
#include <QTabWidget>

PageHost::PageHost(QTabWidget* pages, QStatusBar* statusBar, SerialPort& port, AudioBackend audio)
    : tabManager(pages), statusBar(statusBar), port(port), audio(audio) {}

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
    if (notice.label != PowerLimitNotice::Label::kKeep && onPowerNotice) onPowerNotice(notice);
    return limited;
}

void PageHost::SettingsChanged() {
    if (settingsChanged) settingsChanged();
}

void PageHost::SetSettingsChangedHandler(std::function<void()> handler) {
    settingsChanged = std::move(handler);
}
