/*
 * Checks the about box and how it is opened. Its labels must show the version read from the test
 * executable, the build stamp, the debug and sanitizer flags, and the executable path. It must
 * also have a 64-pixel icon and a read-only licence text. Clicking the path must ask the desktop
 * to open the executable's folder. OK must accept the box and Escape reject it, and the Help menu
 * action must show it modally.
 */
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "AppFixture.h"
#include "UrlRecorder.h"
#include "app/AboutBox.h"
#include "app/BuildInfo.h"
#include "settings/Version.h"

namespace {

QString LabelText(const QDialog& box, const char* name) {
    const auto* label = box.findChild<QLabel*>(name);
    // A missing label yields a marker text, so the comparison fails with a readable value instead
    // of dereferencing null.
    return label != nullptr ? label->text() : QString("<no %1>").arg(name);
}

}  // namespace

TEST(AboutBoxTest, ShowsProductVersionBuildAndLocation) {
    AboutBox box;
    EXPECT_EQ(box.objectName(), "frmAbout");
    EXPECT_EQ(LabelText(box, "lblProductName"), "Pixtrel");
    const std::string version =
        GetFileVersionString(QCoreApplication::applicationFilePath().toStdString());
    // Stops before the label check, which would otherwise compare against a bare prefix.
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(LabelText(box, "lblVersion"), "Version " + QString::fromStdString(version));
    EXPECT_EQ(LabelText(box, "lblBuildTimestamp"), QString("Built ") + BuildDateTime());
    EXPECT_EQ(LabelText(box, "lblDebugBuild"),
              QString("Debug build: ") + (IsDebugBuild() ? "yes" : "no"));
    EXPECT_EQ(LabelText(box, "lblSanitizers"),
              QString("Run-time checks (sanitizers): ") + (IsSanitizedBuild() ? "on" : "off"));
    EXPECT_EQ(LabelText(box, "lblExecutablePath"), QCoreApplication::applicationFilePath());
    // The program's own icon, from the pictures built into it.
    const auto* icon = box.findChild<QLabel*>("iconLabel");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().size(), QSize(64, 64));

    const auto* licence = box.findChild<QPlainTextEdit*>("memLicense");
    ASSERT_NE(licence, nullptr);
    EXPECT_TRUE(licence->isReadOnly());
    const QString text = licence->toPlainText();
    EXPECT_TRUE(text.contains("Permission is hereby granted, free of charge"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Copyright (c) 2007-2010 Baptiste Lepilleur"));
}

TEST(AboutBoxTest, BuildFlagsMatchThisBuild) {
#ifdef NDEBUG
    EXPECT_FALSE(IsDebugBuild());
#else
    EXPECT_TRUE(IsDebugBuild());
#endif
    // __DATE__ and __TIME__ of the program's build: before this executable was linked, and
    // not long before.
    const QString stamp = QString(BuildDateTime()).simplified();
    // The C locale parses the English month names whatever the system locale is. The simplified()
    // call above collapses the double space that __DATE__ puts before a one-digit day.
    const QDateTime built = QLocale::c().toDateTime(stamp, "MMM d yyyy hh:mm:ss");
    ASSERT_TRUE(built.isValid()) << BuildDateTime();
    const QDateTime linked = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    // One second of slack covers a stamp and a file time that land in different seconds. A stamp
    // more than a day before linking fails the next check.
    EXPECT_LE(built, linked.addSecs(1)) << BuildDateTime();
    EXPECT_GT(built, linked.addDays(-1)) << BuildDateTime();
}

TEST(AboutBoxTest, ClickOnThePathOpensTheExecutablesFolder) {
    AboutBox box;
    box.show();
    UrlRecorder recorder;
    // The recorder takes the place of the desktop's handler for file URLs, so the click records
    // the URL instead of opening a window. The handler is removed before the asserts, so a failing
    // check leaves none installed.
    QDesktopServices::setUrlHandler("file", &recorder, "Open");
    QTest::mouseClick(box.findChild<QLabel*>("lblExecutablePath"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(
        recorder.urls.front(),
        QUrl::fromLocalFile(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()));
}

TEST(AboutBoxTest, OkAndEscapeCloseTheBox) {
    struct Case {
        const char* how;
        QDialog::DialogCode result;
    };
    for (const Case c : {Case{"OK", QDialog::Accepted}, Case{"Esc", QDialog::Rejected}}) {
        SCOPED_TRACE(c.how);
        // A fresh box per case keeps one case's result from carrying into the next.
        AboutBox box;
        box.show();
        ASSERT_TRUE(box.isVisible());
        if (c.result == QDialog::Accepted) {
            box.findChild<QPushButton*>("btnOk")->click();
        } else {
            QTest::keyClick(&box, Qt::Key_Escape);
        }
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), c.result);
    }
}

// "About" in the Help menu shows the box modally.
TEST_F(AppTest, HelpAboutShowsTheBoxModally) {
    // With the port left closed, the start-up tick has no device to wait for.
    appSettings.serialPort.openAtStartup = false;
    StartAndTick();
    bool shownModally = false;
    AboutBox* aboutBox = forms->aboutBox.get();
    // The modal loop runs inside trigger, so the check runs from a zero-delay timer within that
    // loop. Calling accept ends the loop and lets trigger return.
    QTimer::singleShot(0, [&shownModally, aboutBox] {
        shownModally = aboutBox->isVisible() && aboutBox->isModal();
        aboutBox->accept();
    });
    Find<QAction>("actShowAbout")->trigger();
    EXPECT_TRUE(shownModally);
}
