#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "common/Mutex.h"
#include "log/LogLevel.h"

class Logger;
struct LogConf;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The log window: shows the lines of the program's log at or above the level chosen in
// logLevelComboBox (all of them unless the user picks otherwise). The log may call from any thread,
// so its listener only queues the line; a 500 ms timer on the GUI thread moves the queued
// lines into the view in one batch. The window keeps the lines of every level that it took in
// (as many as the view holds), so that another level shows them again at once.
class LogWindow : public QWidget {
    Q_OBJECT
public:
    struct LogEntry {
        QColor color;  // invalid: the view's own text colour, looked up when shown
        LogLevel level = LogLevel::kInfo;
        std::string text;
    };

    // `log` and `settings` (the logging group of the program's settings) must outlive the
    // window; the window reads its size, font and "Log to file" from `settings` and writes
    // "Log to file" back. `logFilePath` is the file "Log to file" switches the log to.
    LogWindow(Logger& log, LogConf& settings, std::string logFilePath, QWidget* parent = nullptr);
    // Stops listening to the log (see DetachFromLog) before anything is torn down.
    ~LogWindow() override;

    // The log's listener; `context` is the window. Callable on any thread.
    static void OnLogLine(void* context, LogLevel level, const char* line);
    // Queues one line, dropping the oldest when more than MaxLines() are waiting. The caller
    // holds entriesLock.
    void AddEntry(const QColor& color, LogLevel level, const char* text);

    // Makes this window the log's listener.
    void AttachToLog();
    // Clears the log's listener if it is this window and returns once no thread is still
    // delivering a line to it; after that the window may be destroyed while threads log.
    void DetachFromLog();
    bool IsAttachedToLog() const;

    // The least important level shown; lines below it stay hidden until it is lowered.
    void SetShownLevel(LogLevel level);
    LogLevel ShownLevel() const { return shownLevel; }

    void SetMaxLines(std::uint32_t lines) { maxLines.store(lines, std::memory_order_relaxed); }
    std::uint32_t MaxLines() const { return maxLines.load(std::memory_order_relaxed); }

    // Sets "Log to file" and the text font from the settings, without touching the log file.
    void RefreshFromSettings();
    // Shows the window if it is hidden and brings it to the front.
    void ShowAndRaise();

    // Writes the view's content: HTML with its colours for ".html" and ".htm", plain text for
    // anything else (".log", ".txt"). False when the file could not be written.
    bool SaveToFile(const QString& path) const;
    // "yyyymmdd_hhnnss" of the current local time.
    static QString ProposedFileName();
    // What follows the `lineFeeds`-th line feed counted from the end, or all of `text` when it
    // has fewer.
    static QString TextAfterLastLineFeeds(const QString& text, int lineFeeds);

    // Handlers, public so that the window can be driven without a mouse.
    void onUpdateTimeout();
    void onClearClicked();
    void onCopyAllClicked();
    void onCopyLastClicked();
    void onLogToFileClicked();
    void onCopyTriggered();
    void onSaveToFileTriggered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateComponents();
    int ViewLineCount() const;
    // Appends the entries of the shown levels to the end of the view.
    void AppendToView(const std::deque<LogEntry>& batch);
    // Fills the view anew from `taken`, as the chosen level shows it.
    void RebuildView();

    Logger& log;
    LogConf& settings;
    const std::string logFilePath;

    std::deque<LogEntry> entries;
    Mutex entriesLock;
    std::atomic<std::uint32_t> maxLines = 1000;
    // Every entry moved into the view since it was last emptied, whatever its level; GUI
    // thread only.
    std::deque<LogEntry> taken;
    LogLevel shownLevel = LogLevel::kDebug;
    bool updatingControls = false;

    QPlainTextEdit* redMain = nullptr;
    QWidget* bottomPanel = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* copyAllButton = nullptr;
    QPushButton* copyLastButton = nullptr;
    QCheckBox* autoScrollCheckBox = nullptr;
    QCheckBox* logToFileCheckBox = nullptr;
    QComboBox* logLevelComboBox = nullptr;
    QTimer* updateTimer = nullptr;
    QMenu* pmenuRichEdit = nullptr;
};
