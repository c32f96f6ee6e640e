#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <QApplication>

// The widget suites need one QApplication for the whole run. They run on the offscreen platform,
// and everything Qt or the program might write under the user's folders goes to a private temporary
// folder instead.
int main(int argc, char** argv) {
    char folderTemplate[] = "/tmp/pixtrel-tests-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) return 2;
    const std::string root = folder;
    chmod(folder, 0700);  // Qt insists on a private runtime folder
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
