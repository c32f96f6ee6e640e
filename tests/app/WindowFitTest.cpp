// The windows at their default sizes on this desktop's font: every caption the program names
// gets the width it asks for, on every page.

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

#include "AppFixture.h"
#include "app/FontApply.h"
#include "app/PageList.h"
#include "app/SettingsDialog.h"

namespace {

// The named labels, check boxes and buttons under `root` that are on screen and narrower than
// their caption needs. A label that wraps its words needs no particular width.
std::vector<std::string> ClippedCaptions(const QWidget* root) {
    std::vector<std::string> clipped;
    const auto check = [&](const QWidget* widget) {
        if (widget->objectName().isEmpty() || !widget->isVisible()) return;
        if (widget->width() >= widget->sizeHint().width()) return;
        clipped.push_back(widget->objectName().toStdString() + " is " +
                          std::to_string(widget->width()) + " of " +
                          std::to_string(widget->sizeHint().width()) + " pixels");
    };
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->wordWrap()) check(label);
    }
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QPushButton*>(button)) {
            check(button);
        }
    }
    return clipped;
}

// A family that is installed is used at the size asked for; a missing one gives way to the
// desktop's font, scaled as the size asked for is to the 11 pixels the sizes were chosen for.
TEST(InstalledOrDesktopFontTest, MissingFamilyGivesWayToTheDesktopsFont) {
    const QString someFamily = QFontDatabase::families().value(0);
    ASSERT_FALSE(someFamily.isEmpty()) << "no font installed";
    const QFont installed = InstalledOrDesktopFont(someFamily, 16);
    EXPECT_EQ(installed.family(), someFamily);
    EXPECT_EQ(installed.pixelSize(), 16);

    const QFont desktop = QApplication::font();

    for (const int pixels : {11, 16}) {
        const QFont missing = InstalledOrDesktopFont("No Such Family Pixtrel", pixels);
        EXPECT_EQ(missing.family(), desktop.family()) << pixels;
        EXPECT_DOUBLE_EQ(missing.pointSizeF(), desktop.pointSizeF() * pixels / 11) << pixels;
    }
}

class WindowFitTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteSettingsFile(QuietSettings());
        Start(true);
    }
};

TEST_F(WindowFitTest, MainWindowShowsEveryCaptionOnEveryPage) {
    Main().show();
    QApplication::processEvents();
    EXPECT_GE(Main().width(), 600);  // the stored default, or what the layout needs
    EXPECT_GE(Main().height(), 400);
    EXPECT_GE(Main().width(), Main().minimumSizeHint().width());
    for (int index = 0; index < Pages()->count(); ++index) {
        Pages()->setCurrentIndex(index);
        QApplication::processEvents();
        EXPECT_EQ(ClippedCaptions(&Main()), std::vector<std::string>{})
            << Pages()->tabText(index).toStdString();
    }
}

TEST_F(WindowFitTest, SettingsDialogShowsEveryCaptionOnEveryPage) {
    SettingsDialog& dialog = *forms->settingsDialog;
    dialog.target = &appSettings;
    dialog.show();
    for (int index = 0; index < dialog.Pages().count(); ++index) {
        dialog.Pages().setCurrentPage(index);
        QApplication::processEvents();
        EXPECT_EQ(ClippedCaptions(&dialog), std::vector<std::string>{})
            << dialog.Pages().caption(index).toStdString();
    }
    dialog.hide();
}

TEST_F(WindowFitTest, LogWindowShowsEveryCaption) {
    QWidget& logWindow = *forms->logWindow;
    logWindow.show();
    QApplication::processEvents();
    EXPECT_EQ(ClippedCaptions(&logWindow), std::vector<std::string>{});
}

// A size below what the layout needs, as a settings file from a smaller font may hold, is
// raised to it.
TEST_F(WindowFitTest, StoredSizeBelowTheLayoutsNeedIsRaised) {
    Main().resize(100, 100);
    Main().show();
    QApplication::processEvents();
    EXPECT_GE(Main().width(), Main().minimumSizeHint().width());
    EXPECT_GE(Main().height(), Main().minimumSizeHint().height());
    EXPECT_EQ(ClippedCaptions(&Main()), std::vector<std::string>{});
}

}  // namespace
