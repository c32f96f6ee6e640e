/*
 * Wraps QCommandLineParser with the program's five options. Parse sorts the arguments into an
 * Action and fills either options or error. Text then renders the output for help, for the version
 * or for a failure. Text for kFail shows the error left by the last Parse, so Parse must come
 * first.
 */
#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "settings/Version.h"

CommandLine::CommandLine()
    : helpOption(QStringList{"h", "help"}, "Show this help and exit."),
      versionOption(QStringList{"v", "version"}, "Show the version and exit."),
      minimizedOption("minimized",
                      "Start hidden in the notification area (minimized when the desktop has "
                      "none)."),
      portOption("port", "Use the serial port <name> for this run; the stored port is kept.",
                 "name"),
      settingsOption("settings",
                     "Read and save the settings in <file> instead of the usual file. A second "
                     "start with the same file shows the running window.",
                     "file") {
    parser.setApplicationDescription(
        "Drives a strip of WS2812 RGB LEDs through a USB-to-serial adapter.");
    parser.addOptions({helpOption, versionOption, minimizedOption, portOption, settingsOption});
}

CommandLine::Action CommandLine::Parse(const QStringList& arguments) {
    // This fails on an unknown option or on a value option given without a value; errorText holds
    // the reason.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return Action::kFail;
    }
    // Only the first stray argument is named, even when there are several.
    if (!parser.positionalArguments().isEmpty()) {
        error = "Unexpected argument '" + parser.positionalArguments().first() + "'.";
        return Action::kFail;
    }
    // Help wins over version, and either one ends parsing before the other options are checked, so
    // "--help --port=" shows help instead of an error.
    if (parser.isSet(helpOption)) return Action::kShowHelp;
    if (parser.isSet(versionOption)) return Action::kShowVersion;

    // Cleared first so that choices from an earlier Parse do not carry over.
    options = {};
    options.minimized = parser.isSet(minimizedOption);
    if (parser.isSet(portOption)) {
        options.port = parser.value(portOption).toStdString();
        // "--port=" gets through the parser with an empty value; it is rejected here.
        if (options.port.empty()) {
            error = "The port name is empty.";
            return Action::kFail;
        }
    }
    if (parser.isSet(settingsOption)) {
        const QString file = parser.value(settingsOption);
        if (file.isEmpty()) {
            error = "The settings file name is empty.";
            return Action::kFail;
        }
        // Absolute, so that the file and the second-start check mean the same file whatever
        // folder the program was started from.
        options.settingsFile = QFileInfo(file).absoluteFilePath().toStdString();
    }
    return Action::kRun;
}

QString CommandLine::Text(Action action) const {
    switch (action) {
        case Action::kShowHelp:
            return parser.helpText();
        case Action::kShowVersion:
            // The version text is read from the running executable's file, followed by a newline.
            return "Pixtrel " +
                   QString::fromStdString(GetFileVersionString(
                       QCoreApplication::applicationFilePath().toStdString())) +
                   "\n";
        case Action::kFail:
            return "pixtrel: " + error + "\nTry 'pixtrel --help' for more information.\n";
        case Action::kRun:
            break;
    }
    // kRun has nothing to print, so it yields an empty string.
    return {};
}
