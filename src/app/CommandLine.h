#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "app/StartOptions.h"

// The program's command line, in Qt's and GNU's conventions: --help, --version, --minimized,
// --port NAME and --settings FILE.
class CommandLine {
public:
    enum class Action { kRun, kShowHelp, kShowVersion, kFail };

    CommandLine();
    // Reads the arguments, the program's name first.
    Action Parse(const QStringList& arguments);

    const StartOptions& Options() const { return options; }
    // For kShowHelp and kShowVersion the text for standard output, for kFail the complaint for
    // standard error; needs a QCoreApplication.
    QString Text(Action action) const;
    // The process exit status for an action that ends the program.
    static int ExitStatus(Action action) { return action == Action::kFail ? 2 : 0; }

private:
    QCommandLineParser parser;
    QCommandLineOption helpOption;
    QCommandLineOption versionOption;
    QCommandLineOption minimizedOption;
    QCommandLineOption portOption;
    QCommandLineOption settingsOption;
    StartOptions options;
    QString error;
};
