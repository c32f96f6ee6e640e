/*
 * Tests the log window against a real Logger and a LogConf. SetUp gives each test a private
 * temporary folder, a logger without timestamps, and a window whose update timer is stopped. Each
 * test therefore chooses when a tick (onUpdateTimeout) moves queued lines into the view. Lines
 * reach the window only while it is attached to the log, and can be logged from any thread. Most
 * tests follow the same order: log, then tick, then read the view's text. The tests cover the
 * level filter, the line limit, Clear, scrolling, the copy commands, saving, log-to-file, Esc, and
 * destruction while other threads are still logging.
 */
#include "app/LogWindow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log/Log.h"
#include "settings/Settings.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

// Readable failure messages for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QStringList ViewLines(const QString& text) {
    // A final line feed leaves one empty piece, which is dropped. So "a\nb\n" and "a\nb" both give
    // two lines, and "" gives none.
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// Numbered lines "prefix 0\n" ... "prefix (count-1)\n", as one text.
QString Numbered(const QString& prefix, int first, int count, bool finalLineFeed = true) {
    QString text;
    for (int i = first; i < first + count; ++i) {
        text += prefix + ' ' + QString::number(i);
        if (finalLineFeed || i + 1 < first + count) text += '\n';
    }
    return text;
}

class LogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array; the array
        // then holds the folder's name.
        char pattern[] = "/tmp/pixtrel-logwindow-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Only the temporary folder exists at this point; the log-to-file test relies on the
        // window creating the folders below it.
        logFile_ = dir_ / "state" / "pixtrel" / "pixtrel.log";
        log_.SetTimestamps(false);
        log_.SetFlush(true);  // so that the file can be read while it is open
        log_.SetLogFile("");
        // The window starts tmrUpdate in its constructor, as IsTheLogWindowWithItsControls checks,
        // so it is stopped right after construction.
        window_ = std::make_unique<LogWindow>(log_, settings_, logFile_.string());
        // The tests drive the tick themselves.
        Child<QTimer>("tmrUpdate")->stop();
    }
    void TearDown() override {
        // The window is destroyed first, while the logger it may be attached to still exists.
        window_.reset();
        log_.SetLogFile("");
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        fs::remove_all(dir_, ignored);
    }

    template <typename T>
    T* Child(const char* name) const {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. A missing child records a failure with its name and yields nullptr.
        T* child = window_->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QPlainTextEdit* View() const { return Child<QPlainTextEdit>("redMain"); }
    QString Text() const { return View()->toPlainText(); }
    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }

    // Logs each line of `text` through the log, as the program's units do.
    void Log(const QString& text) {
        for (const QString& line : ViewLines(text)) {
            // Each line is printed with its own line feed, so a text without a final line feed is
            // still logged as complete lines: "a\nb" is logged as "a\n" and "b\n".
            log_.Print(LogLevel::kInfo, "%s\n", line.toUtf8().constData());
        }
    }
    void Show(const QString& text) {
        // One tick right after logging, so the lines appear only if the window is attached.
        Log(text);
        window_->onUpdateTimeout();
    }

    Logger log_;
    // The window keeps reading and writing these settings after construction: the log-to-file box
    // sets logToFile, and RefreshFromSettings picks up changes. They must therefore outlive the
    // window; members are destroyed in reverse order, so window_ goes first.
    LogConf settings_;
    fs::path dir_;
    fs::path logFile_;
    std::unique_ptr<LogWindow> window_;
};

TEST_F(LogWindowTest, IsTheLogWindowWithItsControls) {
    EXPECT_EQ(window_->objectName(), "frmLog");
    EXPECT_EQ(window_->windowTitle(), "Log");
    EXPECT_TRUE(window_->isWindow());
    // The default LogConf gives 630 x 400.
    EXPECT_EQ(window_->size(), QSize(630, 400));  // logging.windowWidth and windowHeight
    // Never smaller than its controls need.
    EXPECT_EQ(window_->minimumSize(), QSize(200, 80).expandedTo(window_->minimumSizeHint()));
    EXPECT_EQ(window_->MaxLines(), 1000u);

    const std::map<const char*, const char*> buttons = {
        {"btnClear", "Clear"}, {"btnCopyAll", "Copy all"}, {"btnCopyLast", "Copy last lines"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(Child<QPushButton>(name)->text(), caption);
    EXPECT_EQ(Child<QCheckBox>("chbAutoScroll")->text(), "Auto Scroll");
    EXPECT_TRUE(Child<QCheckBox>("chbAutoScroll")->isChecked());
    EXPECT_EQ(Child<QCheckBox>("chbLogToFile")->text(), "Log to file");
    EXPECT_TRUE(View()->isReadOnly());
    EXPECT_EQ(Child<QWidget>("pnlBottom")->height(), 46);
    EXPECT_EQ(Child<QAction>("miCopy")->text(), "&Copy");
    EXPECT_EQ(Child<QAction>("miSaveToFile")->text(), "Save to file");
    EXPECT_EQ(Child<QTimer>("tmrUpdate")->interval(), 500);

    // A fresh window runs its timer from creation.
    LogWindow other(log_, settings_, logFile_.string());
    // Unlike the fixture's window, this one keeps its timer running.
    EXPECT_TRUE(other.findChild<QTimer*>("tmrUpdate")->isActive());
}

// One line of each level, as the program's units log them.
struct LeveledLine {
    LogLevel level;
    QString text;
};
// Listed from most to least important. ShownAt depends on this order matching the enum's numeric
// order.
const LeveledLine kOneOfEachLevel[] = {
    {LogLevel::kError, "COM port open failed\n"},
    {LogLevel::kWarning, "WasapiCapture: Waiting for the device, retrying every 2000 ms\n"},
    {LogLevel::kInfo, "Application started\n"},
    {LogLevel::kDebug, "WasapiDevices: Enumeration finished\n"},
};

// The lines of kOneOfEachLevel a filter set to `level` shows.
QString ShownAt(LogLevel level) {
    QString text;
    for (const LeveledLine& line : kOneOfEachLevel) {
        // A lower enum value means more important. For example, ShownAt(kWarning) is the error
        // line followed by the warning line.
        if (static_cast<int>(line.level) <= static_cast<int>(level)) text += line.text;
    }
    return text;
}

// The filter shows the chosen level and the more important ones. A new choice applies to the
// lines already taken in, in both directions, and to the lines that come later.
TEST_F(LogWindowTest, LevelFilterShowsTheLinesAtOrAboveTheChosenLevel) {
    QComboBox* filter = Child<QComboBox>("cbLogLevel");
    ASSERT_EQ(filter->count(), 4);
    EXPECT_EQ(filter->currentText(), "Debug") << "every line by default";
    window_->AttachToLog();
    const auto logOneOfEach = [this] {
        for (const LeveledLine& line : kOneOfEachLevel) {
            log_.Print(line.level, "%s", line.text.toUtf8().constData());
        }
    };
    logOneOfEach();
    window_->onUpdateTimeout();
    EXPECT_EQ(Text(), ShownAt(LogLevel::kDebug));

    const struct {
        const char* choice;
        LogLevel level;
    } cases[] = {
        {"Error", LogLevel::kError}, {"Warning", LogLevel::kWarning}, {"Info", LogLevel::kInfo},
        {"Debug", LogLevel::kDebug}, {"Warning", LogLevel::kWarning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        filter->setCurrentText(c.choice);
        EXPECT_EQ(window_->ShownLevel(), c.level);
        EXPECT_EQ(Text(), ShownAt(c.level));
    }

    logOneOfEach();
    window_->onUpdateTimeout();
    // The second batch arrives with the filter at Warning, so only its error and warning lines
    // join those already shown.
    EXPECT_EQ(Text(), ShownAt(LogLevel::kWarning) + ShownAt(LogLevel::kWarning));
    filter->setCurrentText("Debug");
    // Switching to Debug brings back the hidden lines of both batches, so the window keeps the
    // lines it hides.
    EXPECT_EQ(Text(), ShownAt(LogLevel::kDebug) + ShownAt(LogLevel::kDebug));
}

// Lines hidden by the filter are gone with Clear too, and the window keeps no more lines than
// the view would.
TEST_F(LogWindowTest, HiddenLinesGoWithClearAndCountAgainstTheLimit) {
    QComboBox* filter = Child<QComboBox>("cbLogLevel");
    window_->AttachToLog();
    filter->setCurrentText("Error");
    for (const LeveledLine& line : kOneOfEachLevel) {
        log_.Print(line.level, "%s", line.text.toUtf8().constData());
    }
    window_->onUpdateTimeout();
    Child<QPushButton>("btnClear")->click();
    // The info, warning and debug lines were hidden when Clear was pressed, and they do not come
    // back at Debug.
    filter->setCurrentText("Debug");
    EXPECT_EQ(Text(), "");

    // Two ticks of two lines each: none is dropped while queued.
    window_->SetMaxLines(3);
    filter->setCurrentText("Error");
    for (const LeveledLine& line : kOneOfEachLevel) {
        log_.Print(line.level, "%s", line.text.toUtf8().constData());
        if (line.level == LogLevel::kWarning || line.level == LogLevel::kDebug) {
            // Ticks come after the warning line (error and warning queued) and after the debug
            // line (info and debug queued). Each queue holds two lines, under the limit of three.
            window_->onUpdateTimeout();
        }
    }
    // The second tick added only hidden lines, so the view still shows just the error line.
    EXPECT_EQ(Text(), "COM port open failed\n");
    filter->setCurrentText("Debug");  // the error was the oldest of four
    // Re-filtering rebuilds the view from the kept lines. Four lines arrived against a limit of
    // three, so the oldest, the error line, is gone; section('\n', 1) is the text after its first
    // line.
    EXPECT_EQ(Text(), ShownAt(LogLevel::kDebug).section('\n', 1));
}

TEST_F(LogWindowTest, TakesItsSizeFromTheSettings) {
    settings_.windowWidth = 777;
    settings_.windowHeight = 333;
    LogWindow sized(log_, settings_, logFile_.string());
    EXPECT_EQ(sized.size(), QSize(777, 333));
}

TEST_F(LogWindowTest, ShowsOnlyLinesLoggedWhileAttachedAndOnlyAtTheTick) {
    // Logged before attaching, this line never reaches the window.
    Log("before attaching\n");
    window_->AttachToLog();
    EXPECT_TRUE(window_->IsAttachedToLog());
    Log("first\nsecond\n");
    EXPECT_EQ(Text(), "");  // queued, not shown yet
    window_->onUpdateTimeout();
    EXPECT_EQ(Text(), "first\nsecond\n");

    window_->DetachFromLog();
    EXPECT_FALSE(window_->IsAttachedToLog());
    Show("after detaching\n");
    EXPECT_EQ(Text(), "first\nsecond\n");
}

// Several threads log at once, more than the window keeps, all within one tick.
TEST_F(LogWindowTest, KeepsTheNewestQueuedLinesFromAllThreads) {
    window_->AttachToLog();
    constexpr int kThreads = 4;
    // 1500 lines against a limit of 1000, all in a single queue, so the oldest 500 must be
    // dropped.
    constexpr int kLinesEach = 375;  // 1500 in all, with the limit at 1000
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLinesEach; ++i) log_.Print(LogLevel::kInfo, "thread%d %d\n", t, i);
        });
    }
    for (auto& thread : threads) thread.join();
    window_->onUpdateTimeout();

    const QStringList lines = ViewLines(Text());
    ASSERT_EQ(lines.size(), 1000);
    // Each thread's lines that survived are its newest ones, in the order it logged them.
    std::map<int, std::vector<int>> seen;
    for (const QString& line : lines) {
        const QStringList parts = line.split(' ');
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        // mid(6) strips "thread" and leaves the thread's number.
        seen[parts[0].mid(6).toInt()].push_back(parts[1].toInt());
    }
    for (const auto& [thread, numbers] : seen) {
        SCOPED_TRACE(thread);
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            // A thread's survivors must be the tail of what it logged. If thread 2 kept 250 lines,
            // they are numbered 125 to 374, in order.
            EXPECT_EQ(numbers[k],
                      kLinesEach - static_cast<int>(numbers.size()) + static_cast<int>(k));
        }
    }
}

TEST_F(LogWindowTest, EmptiesTheViewAtTheTickThatPassesTheLineLimit) {
    window_->SetMaxLines(100);
    window_->AttachToLog();
    struct Step {
        int lines;
        int shown;
    };
    // Limit 100. After 60 lines, 60 are shown; 40 more reach exactly 100, which is still shown.
    // One more passes the limit, and the view is emptied and shows 0. Then 5 are shown, and 95
    // more fill it to 100 again. Finally 150 in one tick pass the limit and leave 0.
    const Step steps[] = {{60, 60}, {40, 100}, {1, 0}, {5, 5}, {95, 100}, {150, 0}};
    int next = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(next);
        // Logged from another thread, as a capture thread does.
        std::thread([&] { Log(Numbered("line", next, step.lines)); }).join();
        next += step.lines;
        window_->onUpdateTimeout();
        EXPECT_EQ(ViewLines(Text()).size(), step.shown);
    }
}

TEST_F(LogWindowTest, ALoweredLimitAppliesToTheQueue) {
    window_->AttachToLog();
    window_->SetMaxLines(10);
    std::thread([this] { Log(Numbered("line", 0, 25)); }).join();
    window_->onUpdateTimeout();
    EXPECT_EQ(Text(), Numbered("line", 15, 10));
}

TEST_F(LogWindowTest, ClearEmptiesTheViewButQueuedLinesStillCome) {
    window_->AttachToLog();
    Show("shown\n");
    Log("queued\n");
    Child<QPushButton>("btnClear")->click();
    EXPECT_EQ(Text(), "");
    // Clear empties only the view; the line still in the queue arrives at the next tick.
    window_->onUpdateTimeout();
    EXPECT_EQ(Text(), "queued\n");
}

TEST_F(LogWindowTest, WithoutAutoScrollTheViewAndSelectionStayWhereTheUserLeftThem) {
    window_->AttachToLog();
    window_->show();
    // The window is shown and laid out so that the scroll bar gets a real range.
    QApplication::processEvents();
    Show(Numbered("line", 0, 300));
    Child<QCheckBox>("chbAutoScroll")->setChecked(false);
    QScrollBar* scrollBar = View()->verticalScrollBar();
    // More than 100, so position 100 is reachable and is not the end of the text.
    ASSERT_GT(scrollBar->maximum(), 100);
    // Text selected near the top, then the view scrolled away from it to the middle.
    QTextCursor selection(View()->document());
    selection.setPosition(7);
    selection.setPosition(20, QTextCursor::KeepAnchor);
    View()->setTextCursor(selection);
    const QString selected = View()->textCursor().selectedText();
    scrollBar->setValue(100);

    Show(Numbered("line", 300, 50));
    // Without auto scroll, a tick that adds 50 lines leaves both the scroll position and the
    // selection unchanged.
    EXPECT_EQ(scrollBar->value(), 100);
    EXPECT_EQ(View()->textCursor().selectedText(), selected);
    EXPECT_TRUE(Text().endsWith("line 349\n"));
}

TEST_F(LogWindowTest, WithAutoScrollEveryTickGoesToTheEndAndDropsTheSelection) {
    window_->AttachToLog();
    window_->show();
    QApplication::processEvents();
    Show(Numbered("line", 0, 300));
    QScrollBar* scrollBar = View()->verticalScrollBar();
    ASSERT_GT(scrollBar->maximum(), 0);
    scrollBar->setValue(0);
    QTextCursor selection(View()->document());
    selection.setPosition(7);
    selection.setPosition(20, QTextCursor::KeepAnchor);
    View()->setTextCursor(selection);

    Show("one more\n");
    EXPECT_GT(scrollBar->value(), 0);
    // The cursor's rectangle lying inside the viewport means the end of the text is visible.
    EXPECT_TRUE(View()->viewport()->rect().contains(View()->cursorRect()));
    EXPECT_FALSE(View()->textCursor().hasSelection());
    EXPECT_TRUE(View()->textCursor().atEnd());
}

TEST_F(LogWindowTest, CopyLastLinesTakesWhatFollowsThe400thLineFeedFromTheEnd) {
    window_->SetMaxLines(5000);
    window_->AttachToLog();
    struct Case {
        const char* what;
        QString text;
        QString copied;
    };
    const Case cases[] = {
        {"10 lines", Numbered("line", 0, 10), Numbered("line", 0, 10)},
        {"399 lines", Numbered("line", 0, 399), Numbered("line", 0, 399)},
        {"400 lines", Numbered("line", 0, 400), Numbered("line", 1, 399)},
        {"1000 lines ending with a line break", Numbered("line", 0, 1000),
         Numbered("line", 601, 399)},
        {"1000 lines without a final line break", Numbered("line", 0, 1000, false),
         Numbered("line", 600, 400, false)},
        {"empty", "", ""},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Child<QPushButton>("btnClear")->click();
        // A text without a final line feed: the last call has none either.
        const QStringList lines = ViewLines(testCase.text);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Only the last line of a text that does not end with a line feed is printed without
            // one.
            const bool last = i + 1 == lines.size() && !testCase.text.endsWith('\n');
            log_.Print(LogLevel::kInfo, last ? "%s" : "%s\n", lines[i].toUtf8().constData());
        }
        window_->onUpdateTimeout();
        ASSERT_EQ(Text(), testCase.text);

        // The clipboard is preset so that a copy of nothing, as in the empty case, is seen to
        // replace it.
        QGuiApplication::clipboard()->setText("before");
        Child<QPushButton>("btnCopyLast")->click();
        EXPECT_EQ(Clipboard(), testCase.copied);
    }
}

TEST_F(LogWindowTest, CopyAllAndCopyTakeTheWholeTextAndTheSelection) {
    window_->AttachToLog();
    Show("WS2812: UART write failed, closing port\nsecond line\nthird\n");

    Child<QPushButton>("btnCopyAll")->click();
    EXPECT_EQ(Clipboard(), Text());

    QTextCursor selection(View()->document());
    selection.setPosition(8);
    // The selection starts after "WS2812: ", eight characters in, and ends right after "second".
    selection.setPosition(Text().indexOf("second") + 6, QTextCursor::KeepAnchor);
    View()->setTextCursor(selection);
    Child<QAction>("miCopy")->trigger();
    EXPECT_EQ(Clipboard(), "UART write failed, closing port\nsecond");

    View()->moveCursor(QTextCursor::End);
    // With no selection, Copy leaves the clipboard empty rather than keeping the earlier text.
    Child<QAction>("miCopy")->trigger();
    EXPECT_EQ(Clipboard(), "");
}

TEST_F(LogWindowTest, SavesPlainTextOrHtmlWithColoursByExtension) {
    window_->AttachToLog();
    QPalette palette = View()->palette();
    // A distinct text colour that the HTML export is expected to carry.
    palette.setColor(QPalette::Text, QColor("#123456"));
    View()->setPalette(palette);
    // Holds every character that HTML must escape, plus non-ASCII bytes that must come through
    // unchanged in both formats.
    const QString text = "WasapiCapture: <started> & \"running\"\nsecond \xc3\xbc line\n";
    Show(text);

    struct Case {
        const char* file;
        bool html;
    };
    // Extensions are matched regardless of case; only .html and .htm give HTML, and a name without
    // an extension gives plain text.
    const Case cases[] = {
        {"log.log", false},      {"log.txt", false}, {"log.TXT", false},
        {"no extension", false}, {"log.html", true}, {"log.HTM", true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.file);
        const fs::path path = dir_ / testCase.file;
        ASSERT_TRUE(window_->SaveToFile(QString::fromStdString(path.string())));
        const std::string saved = ReadTextFile(path);
        if (!testCase.html) {
            // Plain text is saved exactly as shown in the view.
            EXPECT_EQ(saved, text.toStdString());
            continue;
        }
        EXPECT_NE(saved.find("<html"), std::string::npos);
        EXPECT_NE(saved.find("color:#123456"), std::string::npos);
        EXPECT_NE(saved.find("WasapiCapture: &lt;started&gt; &amp; &quot;running&quot;"),
                  std::string::npos);
        EXPECT_NE(saved.find("second \xc3\xbc line"), std::string::npos);
    }
}

TEST_F(LogWindowTest, ASaveThatCannotBeWrittenReportsFailure) {
    Show("line\n");
    EXPECT_FALSE(
        window_->SaveToFile(QString::fromStdString((dir_ / "missing" / "x.log").string())));
    // A failed save must not create the missing parent folder.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(LogWindowTest, ProposesTheLocalDateAndTimeAsFileName) {
    const QString name = LogWindow::ProposedFileName();
    EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{6}$").match(name).hasMatch()) << name.toStdString();
    // The regular expression checks the shape; the parse checks that it is a real local date and
    // time.
    EXPECT_TRUE(QDateTime::fromString(name, "yyyyMMdd_HHmmss").isValid());
}

TEST_F(LogWindowTest, LogToFileSwitchesTheLogFileAndStoresTheSetting) {
    QCheckBox* box = Child<QCheckBox>("chbLogToFile");

    box->click();  // on: the folder is made and the file opened for appending
    EXPECT_TRUE(settings_.logToFile);
    log_.Print(LogLevel::kInfo, "first\n");
    EXPECT_EQ(ReadTextFile(logFile_), "first\n");

    box->click();  // off: closed at once
    EXPECT_FALSE(settings_.logToFile);
    log_.Print(LogLevel::kInfo, "not in the file\n");
    EXPECT_EQ(ReadTextFile(logFile_), "first\n");

    box->click();  // on again: the same file, appended to
    log_.Print(LogLevel::kInfo, "second\n");
    // Closes the file so that the read below sees both lines of the same, appended file.
    log_.SetLogFile("");
    EXPECT_EQ(ReadTextFile(logFile_), "first\nsecond\n");
}

TEST_F(LogWindowTest, ShowingRereadsFontAndLogToFileWithoutTouchingTheLogFile) {
    settings_.logToFile = true;
    settings_.consoleFont.name = "Courier New";
    settings_.consoleFont.size = 13;
    settings_.consoleFont.style = FontConf::kBold | FontConf::kUnderline;

    window_->show();
    // Showing the window rereads logToFile into the box, but the file is not opened, as the check
    // of the file below shows.
    EXPECT_TRUE(Child<QCheckBox>("chbLogToFile")->isChecked());
    const QFont font = View()->font();
    EXPECT_EQ(font.family(), "Courier New");
    EXPECT_EQ(font.pointSize(), 13);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.underline());
    log_.Print(LogLevel::kInfo, "no file is open\n");
    EXPECT_FALSE(fs::exists(logFile_));

    // The settings dialog changed them while the window was visible.
    settings_.logToFile = false;
    settings_.consoleFont.style = FontConf::kItalic;
    // RefreshFromSettings applies these changes while the window stays visible, without showing it
    // again.
    window_->RefreshFromSettings();
    EXPECT_FALSE(Child<QCheckBox>("chbLogToFile")->isChecked());
    EXPECT_TRUE(View()->font().italic());
    EXPECT_FALSE(View()->font().bold());
}

TEST_F(LogWindowTest, EscHidesTheWindowWhichKeepsCollectingLines) {
    window_->AttachToLog();
    window_->ShowAndRaise();
    ASSERT_TRUE(window_->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc is sent to the view and still hides the whole window.
    QApplication::sendEvent(View(), &escape);
    EXPECT_FALSE(window_->isVisible());

    Show("logged while hidden\n");
    window_->ShowAndRaise();
    EXPECT_TRUE(window_->isVisible());
    // The window stayed attached while hidden, so the line logged then is shown.
    EXPECT_EQ(Text(), "logged while hidden\n");
}

// The window goes away while capture threads keep logging: no delivery may reach it after its
// destruction (AddressSanitizer reports any that does), and the threads never wait on it.
TEST_F(LogWindowTest, CanBeDestroyedWhileOtherThreadsLog) {
    // Twenty rounds vary where the threads are in Print when the window is destroyed.
    for (int round = 0; round < 20; ++round) {
        auto window = std::make_unique<LogWindow>(log_, settings_, logFile_.string());
        window->AttachToLog();
        std::atomic<bool> stop = false;
        std::atomic<long> printed = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            // The threads capture stop, printed and log_ by reference; all of these outlive the
            // join below.
            threads.emplace_back([&] {
                while (!stop) {
                    log_.Print(LogLevel::kInfo, "WasapiCapture: level\n");
                    ++printed;
                }
            });
        }
        while (printed < 200) std::this_thread::yield();
        window.reset();
        const long atDestruction = printed;
        while (printed < atDestruction + 200) std::this_thread::yield();
        stop = true;
        for (auto& thread : threads) thread.join();
    }

    // The listener was cleared: a new window starts empty and gets only its own lines.
    window_->AttachToLog();
    Show("fresh\n");
    EXPECT_EQ(Text(), "fresh\n");
}

}  // namespace
