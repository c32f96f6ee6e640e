/*
 * Shows the serial port's state in the main window's status label. outputChanged renders the
 * outcome of each new open attempt, counted by the engine's openAttempts, as normal text or red
 * failure text. A one-second timer calls refreshRate, which rebuilds the opened text so the frame
 * rate stays current. showPowerNotice can put the limiter's text in the label for a while.
 * portStateText and portStateFailed keep the last port state, so the notice can be undone and the
 * timer can tell whether anything changed.
 */
#include "app/PortStatusLabel.h"

#include <string>

#include <QTimer>

#include "ledout/OutputEngine.h"
#include "ledout/PowerLimiter.h"
#include "settings/Settings.h"

namespace {

constexpr int kRateIntervalMs = 1000;

// "ttyUSB0 opened, 2000000 bps, 92 fps": the rate asked for, the one the device reports when it
// differs, and the frames that left the wire over the last moments while frames flow.
QString PortOpenedText(const std::string& name, const OutputState& state) {
    QString text =
        QString::asprintf("%s opened, %u bps", name.c_str(), static_cast<unsigned>(state.baud));
    // The device's rate is added only when it is known (above zero) and differs from the requested
    // one; 2000000 asked with 1500000 reported gives " (device runs at 1500000 bps)".
    if (state.deviceBaud > 0 && state.deviceBaud != state.baud) {
        text += QString::asprintf(" (device runs at %d bps)", state.deviceBaud);
    }
    // Zero means no frames are flowing, so the fps part is left off; %.0f rounds, so 91.6 shows as
    // "92 fps".
    if (state.wireFps > 0) text += QString::asprintf(", %.0f fps", state.wireFps);
    return text;
}

}  // namespace

QString PortFailedText(const std::string& name, const OutputState& state) {
    QString text = QString::asprintf("Failed to open %s", name.c_str());
    // With an empty reason the text stays "Failed to open <name>".
    if (!state.openFailure.empty()) text += ": " + QString::fromStdString(state.openFailure);
    // On Linux the serial devices belong to the dialout group.
    if (state.openPermissionDenied) {
        text +=
            ": add the user to the dialout group (sudo usermod -aG dialout $USER), then log "
            "out and in again";
    }
    return text;
}

PortStatusLabel::PortStatusLabel(OutputEngine& output, const Settings& settings, QWidget* parent)
    : QLabel(parent),
      output(output),
      settings(settings),
      shownOpenAttempts(output.State().openAttempts) {
    setObjectName("lblSerialPortState");
    // A long failure must not widen the window: the label takes the room it is given and
    // shows the whole text as its tooltip.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Shows the initial "Serial port not opened" text before the palettes are captured.
    display(portStateText);
    normalPalette = palette();
    failedPalette = normalPalette;
    failedPalette.setColor(QPalette::WindowText, Qt::red);

    auto* rateTimer = new QTimer(this);
    rateTimer->setObjectName("tmrPortRate");
    rateTimer->setInterval(kRateIntervalMs);
    connect(rateTimer, &QTimer::timeout, this, &PortStatusLabel::refreshRate);
    rateTimer->start();
}

void PortStatusLabel::outputChanged() {
    const OutputState state = output.State();
    // Engine news that brings no new open attempt leaves the label as it is.
    if (state.openAttempts == shownOpenAttempts) return;
    shownOpenAttempts = state.openAttempts;
    const std::string& name = settings.serialPort.name;
    if (state.lastOpen == LedResult::kOk) {
        showPortState(PortOpenedText(name, state), false);
    } else {
        showPortState(PortFailedText(name, state), true);
    }
}

void PortStatusLabel::refreshRate() {
    const OutputState state = output.State();
    // Skipped while the port is closed, while a failure is shown or while a power notice is up;
    // otherwise the timer would overwrite the red failure text or the notice each second.
    if (!state.open || portStateFailed || powerNoticeShown) return;
    const QString text = PortOpenedText(settings.serialPort.name, state);
    // Comparing first avoids resetting the text, tooltip and palette every second when the rate
    // has not changed.
    if (text != portStateText) showPortState(text, false);
}

void PortStatusLabel::showPortState(const QString& text, bool failed) {
    // Remembered so that the power notice's kRestore, and the timer's comparison, have the port
    // text to work from.
    portStateText = text;
    portStateFailed = failed;
    display(text);
    setPalette(failed ? failedPalette : normalPalette);
}

void PortStatusLabel::display(const QString& text) {
    setText(text);
    setToolTip(text);
}

void PortStatusLabel::showPowerNotice(const PowerLimitNotice& notice) {
    switch (notice.label) {
        case PowerLimitNotice::Label::kShow:
            powerNoticeShown = true;
            // display rather than showPortState, so portStateText still holds the port's text for
            // the later restore.
            display(QString::fromStdString(notice.text));
            setPalette(normalPalette);
            break;
        case PowerLimitNotice::Label::kRestore:
            powerNoticeShown = false;
            // Brings back the remembered port text and colour; a rate change missed while the
            // notice was up is caught on the next timer tick.
            showPortState(portStateText, portStateFailed);
            break;
        case PowerLimitNotice::Label::kKeep:
            break;
    }
}
