#include <fstream>
#include <sstream>
#include <string>

#include "AppFixture.h"
#include "support/TextFiles.h"

namespace {}  // namespace

// The log file lives in the state folder, which the program creates on first use.
TEST_F(AppTest, LogFileFollowsLoggingSettings) {
    const std::string logFile = LogFilePath(ExecutableBaseName());
    for (const bool logToFile : {true, false}) {
        SCOPED_TRACE(logToFile);
        Settings settings = QuietSettings();
        settings.logging.logToFile = logToFile;
        settings.logging.timestamps = false;
        WriteSettingsFile(settings);
        std::remove(logFile.c_str());
        StartAndTick();
        Stop();  // closes the file
        const std::string text = ReadTextFile(logFile);
        if (logToFile) {
            EXPECT_NE(text.find("Application started\n"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
    }
}
