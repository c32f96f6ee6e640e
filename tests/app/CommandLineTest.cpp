// The command line: what each form of it asks for, and what the program answers without
// starting.

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include "AppFixture.h"
#include "app/CommandLine.h"
#include "app/SettingsPersistence.h"
#include "support/PtyPair.h"
#include "support/TextFiles.h"

namespace {

using Action = CommandLine::Action;

// settingsFile holds the expected path after resolving, so a relative name appears with the
// working directory in front.
struct CommandLineCase {
    const char* title;
    QStringList arguments;  // after the program's name
    Action action;
    bool minimized;
    std::string port;
    std::string settingsFile;
};

TEST(CommandLineTest, EachFormAsksForItsAction) {
    // A relative --settings is resolved against this folder, so "b.json" is expected as cwd +
    // "/b.json".
    const std::string cwd = QDir::currentPath().toStdString();
    const CommandLineCase cases[] = {
        {"nothing", {}, Action::kRun, false, "", ""},
        {"minimized", {"--minimized"}, Action::kRun, true, "", ""},
        {"port", {"--port", "/dev/ttyUSB1"}, Action::kRun, false, "/dev/ttyUSB1", ""},
        {"port with =", {"--port=ttyACM0"}, Action::kRun, false, "ttyACM0", ""},
        {"absolute settings",
         {"--settings", "/tmp/a.json"},
         Action::kRun,
         false,
         "",
         "/tmp/a.json"},
        {"relative settings", {"--settings", "b.json"}, Action::kRun, false, "", cwd + "/b.json"},
        {"all",
         {"--minimized", "--port", "p", "--settings", "/s.json"},
         Action::kRun,
         true,
         "p",
         "/s.json"},
        {"help", {"--help"}, Action::kShowHelp, false, "", ""},
        {"short help", {"-h"}, Action::kShowHelp, false, "", ""},
        {"help wins over others", {"--port", "p", "--help"}, Action::kShowHelp, false, "", ""},
        {"version", {"--version"}, Action::kShowVersion, false, "", ""},
        {"short version", {"-v"}, Action::kShowVersion, false, "", ""},
        {"unknown option", {"--bogus"}, Action::kFail, false, "", ""},
        {"argument", {"extra"}, Action::kFail, false, "", ""},
        {"port without name", {"--port"}, Action::kFail, false, "", ""},
        {"empty port", {"--port="}, Action::kFail, false, "", ""},
        {"empty settings", {"--settings", ""}, Action::kFail, false, "", ""},
    };
    for (const CommandLineCase& c : cases) {
        CommandLine commandLine;
        // The program name is put in front because Parse takes the whole argument list, including
        // argv[0].
        EXPECT_EQ(commandLine.Parse(QStringList{"pixtrel"} + c.arguments), c.action) << c.title;
        // Failure exits with 2. Every other action, including help and version, exits with 0.
        EXPECT_EQ(CommandLine::ExitStatus(c.action), c.action == Action::kFail ? 2 : 0);
        // The options are only checked when the program would actually run.
        if (c.action != Action::kRun) continue;
        EXPECT_EQ(commandLine.Options().minimized, c.minimized) << c.title;
        EXPECT_EQ(commandLine.Options().port, c.port) << c.title;
        EXPECT_EQ(commandLine.Options().settingsFile, c.settingsFile) << c.title;
    }
}

TEST(CommandLineTest, AnswersNameTheOptionsTheVersionAndTheFault) {
    CommandLine help;
    // Text takes the action that Parse returned.
    const QString helpText = help.Text(help.Parse({"pixtrel", "--help"}));
    for (const char* option :
         {"--help", "--version", "--minimized", "--port <name>", "--settings <file>"}) {
        EXPECT_TRUE(helpText.contains(option)) << option;
    }

    CommandLine version;
    EXPECT_TRUE(version.Text(version.Parse({"pixtrel", "--version"}))
                    .contains(QRegularExpression("^Pixtrel \\d+\\.\\d\\d\\.\\d\\d\\.\\d\\d\\n$")));

    CommandLine wrong;
    // The unknown option is named without its leading dashes.
    EXPECT_EQ(wrong.Text(wrong.Parse({"pixtrel", "--bogus"})),
              "pixtrel: Unknown option 'bogus'.\nTry 'pixtrel --help' for more information.\n");
}

// --port and --settings hold for this run: the port from the command line is opened but the
// stored name is saved back; the settings come from and go to the named file.
TEST_F(AppTest, PortAndSettingsFromTheCommandLineHoldForThisRun) {
    PtyPair adapter;
    Settings settings;
    settings.serialPort.name = "ttyUSB7";
    settings.ws2812.ledCount = 4;
    const std::string file = temp / "elsewhere.json";
    ASSERT_EQ(settings.Write(file), 0);
    startOptions.settingsFile = file;
    // The pseudo-terminal's path overrides the stored ttyUSB7, so the port opening shows that the
    // command line was used.
    startOptions.port = adapter.SlavePath();

    StartAndTick();
    EXPECT_EQ(Main().Persistence().fileName(), file);
    EXPECT_TRUE(Port().IsOpen());
    EXPECT_EQ(appSettings.ws2812.ledCount, 4u);
    Main().close();

    Settings stored;
    ASSERT_EQ(stored.Read(file), 0);
    // The stored port name is written back unchanged, not the one from the command line.
    EXPECT_EQ(stored.serialPort.name, "ttyUSB7");
    EXPECT_FALSE(PathExists(SettingsFile())) << "the usual file stays untouched";
}

}  // namespace
