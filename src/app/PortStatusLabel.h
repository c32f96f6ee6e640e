#pragma once

#include <cstdint>
#include <string>

#include <QLabel>
#include <QPalette>

class OutputEngine;
struct Settings;
struct OutputState;
struct PowerLimitNotice;

// "Failed to open ttyUSB0: permission denied: add the user to ...": the port, why it failed,
// and what the user can do about it where that is known.
QString PortFailedText(const std::string& name, const OutputState& state);

// The main window's word on the serial port: opened (with its rate and the frames per second
// leaving the wire), failed (in red) or, while the power limiter dims frames, its notice.
class PortStatusLabel : public QLabel {
    Q_OBJECT
public:
    PortStatusLabel(OutputEngine& output, const Settings& settings, QWidget* parent);

    // The output engine's news: the outcome of an open, a lost port.
    void outputChanged();
    // The limiter's notice replaces the port's state while frames are dimmed, and gives it
    // back when they no longer are.
    void showPowerNotice(const PowerLimitNotice& notice);

private:
    // The frames per second that currently leave the wire.
    void refreshRate();
    void showPortState(const QString& text, bool failed);
    void display(const QString& text);

    OutputEngine& output;
    const Settings& settings;
    // The open attempts whose outcome the label shows.
    std::uint64_t shownOpenAttempts = 0;
    bool powerNoticeShown = false;
    QPalette normalPalette;
    QPalette failedPalette;
    // What the label said last about the port itself.
    QString portStateText = "Serial port not opened";
    bool portStateFailed = false;
};
