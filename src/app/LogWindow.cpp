/*
 * Top-level window that shows the logger's lines, filtered by level, in a read-only text view.
 * Lines reach OnLogLine through the logger's callback and are queued in `entries` under
 * `entriesLock`; a 500 ms timer swaps the queue out, appends the shown lines to the view and keeps
 * every taken line in `taken`, from which RebuildView redraws when the level filter changes.
 * AttachToLog and DetachFromLog register and remove the callback through LogDeliveryGate, and the
 * destructor detaches. The window shares the LogConf record: showing it reloads the log-to-file
 * box and font from the record, and the box writes back to the record and the logger.
 */
#include "app/LogWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/WindowFit.h"
#include "common/ScopedBool.h"
#include "log/Log.h"
#include "log/LogDeliveryGate.h"
#include "settings/Paths.h"
#include "settings/Settings.h"

namespace {

// The view is updated at most twice a second, in batches, rather than once per logged line.
constexpr int kUpdateIntervalMs = 500;
// Copy last lines copies the text after this many line feeds, counted from the end.
constexpr int kCopyLastLineFeeds = 400;
// The level filter's choices, in LogLevel's order.
constexpr const char* kLevelNames[] = {"Error", "Warning", "Info", "Debug"};

// Built without a base font, so attributes the record lacks take QFont's defaults; TypeWriter
// makes a missing family fall back to monospace.
QFont ConsoleFont(const FontConf& conf) {
    QFont font(QString::fromStdString(conf.name));
    font.setStyleHint(QFont::TypeWriter);
    if (conf.size > 0) font.setPointSize(conf.size);
    font.setBold((conf.style & FontConf::kBold) != 0);
    font.setItalic((conf.style & FontConf::kItalic) != 0);
    font.setUnderline((conf.style & FontConf::kUnderline) != 0);
    return font;
}

// The suffix is compared in lower case, so "run.HTM" counts as HTML and is saved as HTML.
bool IsHtmlName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "html" || suffix == "htm";
}

}  // namespace

// The constructor does not attach to the logger; no lines arrive until AttachToLog is called.
LogWindow::LogWindow(Logger& log, LogConf& settings, std::string logFilePath, QWidget* parent)
    : QWidget(parent, Qt::Window),
      log(log),
      settings(settings),
      logFilePath(std::move(logFilePath)) {
    CreateComponents();
}

// Detaching first means the logger stops calling into the window before its members are destroyed.
LogWindow::~LogWindow() {
    DetachFromLog();
}

void LogWindow::CreateComponents() {
    setObjectName("frmLog");
    setWindowTitle("Log");
    // Size comes from the record; the window is centred on the primary screen's available area,
    // and keeps its default position when there is no screen.
    resize(static_cast<int>(settings.windowWidth), static_cast<int>(settings.windowHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    redMain = new QPlainTextEdit(this);
    redMain->setObjectName("redMain");
    redMain->setReadOnly(true);
    redMain->setUndoRedoEnabled(false);  // a log is never edited; keep no history of it
    redMain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redMain->setContextMenuPolicy(Qt::CustomContextMenu);

    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName("pnlBottom");
    bottomPanel->setFixedHeight(46);
    clearButton = new QPushButton("Clear", bottomPanel);
    clearButton->setObjectName("btnClear");
    copyAllButton = new QPushButton("Copy all", bottomPanel);
    copyAllButton->setObjectName("btnCopyAll");
    copyLastButton = new QPushButton("Copy last lines", bottomPanel);
    copyLastButton->setObjectName("btnCopyLast");
    autoScrollCheckBox = new QCheckBox("Auto Scroll", bottomPanel);
    autoScrollCheckBox->setObjectName("chbAutoScroll");
    autoScrollCheckBox->setChecked(true);
    logToFileCheckBox = new QCheckBox("Log to file", bottomPanel);
    logToFileCheckBox->setObjectName("chbLogToFile");
    auto* logLevelLabel = new QLabel("Level", bottomPanel);
    logLevelLabel->setObjectName("lblLogLevel");
    logLevelComboBox = new QComboBox(bottomPanel);
    logLevelComboBox->setObjectName("cbLogLevel");
    for (const char* name : kLevelNames) logLevelComboBox->addItem(name);
    // The combo's index is the LogLevel value, which holds because kLevelNames follows LogLevel's
    // order.
    logLevelComboBox->setCurrentIndex(static_cast<int>(shownLevel));
    logLevelLabel->setBuddy(logLevelComboBox);

    auto* bottomLayout = new QHBoxLayout(bottomPanel);
    for (QWidget* control : std::initializer_list<QWidget*>{
             clearButton, copyAllButton, copyLastButton, autoScrollCheckBox, logToFileCheckBox,
             logLevelLabel, logLevelComboBox}) {
        bottomLayout->addWidget(control);
    }
    bottomLayout->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(redMain, 1);
    layout->addWidget(bottomPanel);
    KeepAtLeastLayoutMinimum(this, QSize(200, 80));

    pmenuRichEdit = new QMenu(this);
    pmenuRichEdit->setObjectName("pmenuRichEdit");
    QAction* copyAction = pmenuRichEdit->addAction("&Copy");
    copyAction->setObjectName("miCopy");
    QAction* saveToFileAction = pmenuRichEdit->addAction("Save to file");
    saveToFileAction->setObjectName("miSaveToFile");

    updateTimer = new QTimer(this);
    updateTimer->setObjectName("tmrUpdate");
    updateTimer->setInterval(kUpdateIntervalMs);

    connect(clearButton, &QPushButton::clicked, this, &LogWindow::onClearClicked);
    connect(copyAllButton, &QPushButton::clicked, this, &LogWindow::onCopyAllClicked);
    connect(copyLastButton, &QPushButton::clicked, this, &LogWindow::onCopyLastClicked);
    // toggled, not clicked: setting the box from the settings must reach the handler too,
    // which then sees updatingControls.
    connect(logToFileCheckBox, &QCheckBox::toggled, this, &LogWindow::onLogToFileClicked);
    // The index is cast straight to LogLevel, again relying on kLevelNames's order.
    connect(logLevelComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetShownLevel(static_cast<LogLevel>(index)); });
    connect(copyAction, &QAction::triggered, this, &LogWindow::onCopyTriggered);
    connect(saveToFileAction, &QAction::triggered, this, &LogWindow::onSaveToFileTriggered);
    // The request position is in viewport coordinates, so it is mapped through the viewport to
    // place the menu.
    connect(redMain, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmenuRichEdit->popup(redMain->viewport()->mapToGlobal(at));
    });
    connect(updateTimer, &QTimer::timeout, this, &LogWindow::onUpdateTimeout);
    // The timer runs whether the window is shown or hidden, so the queue is drained either way.
    updateTimer->start();
}

// Static entry point registered with the logger; `context` is the window pointer given in
// AttachToLog. Logged lines get an invalid colour, which AppendToView turns into the palette's
// text colour.
void LogWindow::OnLogLine(void* context, LogLevel level, const char* line) {
    // The pass keeps the window alive for this delivery, or turns the delivery away when the
    // window has stopped listening (see DetachFromLog).
    const LogDeliveryGate::Pass pass(context);
    if (!pass.Entered()) return;
    auto* window = static_cast<LogWindow*>(context);
    ScopedLock<Mutex> guard(window->entriesLock);
    window->AddEntry(QColor(), level, line);
}

// Callers hold entriesLock. Once the queue passes MaxLines the oldest lines are dropped, so a
// burst between two timer ticks keeps only its newest lines.
void LogWindow::AddEntry(const QColor& color, LogLevel level, const char* text) {
    entries.push_back(LogEntry{color, level, text});
    while (entries.size() > MaxLines()) entries.pop_front();
}

void LogWindow::AttachToLog() {
    // The gate is opened before the callback is installed, so the first delivery already finds it
    // open.
    LogDeliveryGate::Instance().Open(this);
    log.SetCallback(&LogWindow::OnLogLine, this);
}

void LogWindow::DetachFromLog() {
    LogDeliveryGate& gate = LogDeliveryGate::Instance();
    // Only the listener this window installed is cleared.
    if (gate.IsOpen(this)) log.SetCallback(nullptr, nullptr);
    gate.Close(this);
}

bool LogWindow::IsAttachedToLog() const {
    return LogDeliveryGate::Instance().IsOpen(this);
}

// Lines as the user counts them: a final line feed does not start another line.
int LogWindow::ViewLineCount() const {
    const QTextDocument* document = redMain->document();
    // A block's length counts its separator: "a\nb\n" has blocks "a", "b" and an empty one of
    // length 1, giving 2; an empty view gives 0.
    int lines = document->blockCount();
    if (document->lastBlock().length() <= 1) --lines;
    return lines;
}

void LogWindow::onUpdateTimeout() {
    std::deque<LogEntry> batch;
    {
        // The lock is held only to swap the queue out, so the view is updated without blocking
        // OnLogLine; an empty queue leaves the view untouched.
        ScopedLock<Mutex> guard(entriesLock);
        if (entries.empty()) return;
        batch.swap(entries);
    }

    // Appending moves the selection and scroll position, so both are saved to be put back
    // afterwards.
    const QTextCursor selection = redMain->textCursor();
    const int selectionStart = selection.selectionStart();
    const int selectionLength = selection.selectionEnd() - selectionStart;
    QScrollBar* scrollBar = redMain->verticalScrollBar();
    const int firstVisibleLine = scrollBar->value();

    // Repainting is held off while the batch is inserted and the selection restored, so the view
    // is drawn once.
    redMain->setUpdatesEnabled(false);
    AppendToView(batch);
    // Every taken line is kept, filtered out or not, so a later change of level can show it.
    taken.insert(taken.end(), batch.begin(), batch.end());
    while (taken.size() > MaxLines()) taken.pop_front();

    // Emptied as a whole rather than trimmed line by line: one cheap step per overflow.
    if (ViewLineCount() > static_cast<std::int64_t>(MaxLines())) {
        // `taken` is emptied along with the view, so a later rebuild starts from the same empty
        // state.
        redMain->clear();
        taken.clear();
    }

    QTextCursor restored(redMain->document());
    // characterCount includes the final paragraph separator, so this is the last valid cursor
    // position; a selection of 50 to 60 over a just-cleared view clamps to 0 and 0.
    const int length = redMain->document()->characterCount() - 1;
    restored.setPosition(std::min(selectionStart, length));
    restored.setPosition(std::min(selectionStart + selectionLength, length),
                         QTextCursor::KeepAnchor);
    redMain->setTextCursor(restored);

    // Auto scroll moves the cursor to the end, giving up the restored selection; without it the
    // earlier scroll position is put back.
    if (autoScrollCheckBox->isChecked()) {
        redMain->moveCursor(QTextCursor::End);
        redMain->ensureCursorVisible();
    } else {
        scrollBar->setValue(firstVisibleLine);
    }
    redMain->setUpdatesEnabled(true);
}

// Each shown entry is inserted at the end with its own colour and the record's font family, inside
// one edit block; entries below the filter are skipped here but stay in the caller's list.
void LogWindow::AppendToView(const std::deque<LogEntry>& batch) {
    const QColor windowText = redMain->palette().color(QPalette::Text);
    const QString fontName = QString::fromStdString(settings.consoleFont.name);
    QTextCursor end(redMain->document());
    end.beginEditBlock();
    for (const LogEntry& entry : batch) {
        if (!LevelShown(entry.level, shownLevel)) continue;
        end.movePosition(QTextCursor::End);
        QTextCharFormat format;
        format.setForeground(entry.color.isValid() ? entry.color : windowText);
        format.setFontFamilies({fontName});
        format.setFontStyleHint(QFont::TypeWriter);
        end.insertText(
            QString::fromUtf8(entry.text.data(), static_cast<qsizetype>(entry.text.size())),
            format);
    }
    end.endEditBlock();
}

void LogWindow::SetShownLevel(LogLevel level) {
    // Setting the combo below emits currentIndexChanged, which calls back with the same level and
    // stops at this check.
    if (level == shownLevel) return;
    shownLevel = level;
    logLevelComboBox->setCurrentIndex(static_cast<int>(level));  // re-enters with the same level
    RebuildView();
}

void LogWindow::RebuildView() {
    redMain->setUpdatesEnabled(false);
    redMain->clear();
    // The view is redrawn from `taken` alone; lines still queued in `entries` arrive with the next
    // timer tick.
    AppendToView(taken);
    redMain->moveCursor(QTextCursor::End);
    if (autoScrollCheckBox->isChecked()) redMain->ensureCursorVisible();
    redMain->setUpdatesEnabled(true);
}

void LogWindow::RefreshFromSettings() {
    // While updatingControls is set, the toggled handler ignores the box change, so loading the
    // record does not reopen or close the log file.
    ScopedBool guard(updatingControls);
    logToFileCheckBox->setChecked(settings.logToFile);
    redMain->setFont(ConsoleFont(settings.consoleFont));
}

void LogWindow::onLogToFileClicked() {
    if (updatingControls) return;
    settings.logToFile = logToFileCheckBox->isChecked();
    // The file's folder is created before the logger is given the path; unticking passes an empty
    // path.
    if (settings.logToFile) {
        EnsureParentFolder(logFilePath);
        log.SetLogFile(logFilePath);
    } else {
        log.SetLogFile("");
    }
}

void LogWindow::onClearClicked() {
    redMain->clear();
    // Queued lines not yet taken are kept and appear at the next tick.
    taken.clear();
}

void LogWindow::onCopyAllClicked() {
    QGuiApplication::clipboard()->setText(redMain->toPlainText());
}

// Walks back from the end counting line feeds and returns what follows the lineFeeds-th one:
// "a\nb\nc\n" with 2 gives "c\n". With fewer line feeds, or lineFeeds 0, the whole text is
// returned.
QString LogWindow::TextAfterLastLineFeeds(const QString& text, int lineFeeds) {
    int counted = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == u'\n' && ++counted == lineFeeds) return text.mid(i + 1);
    }
    return text;
}

void LogWindow::onCopyLastClicked() {
    QGuiApplication::clipboard()->setText(
        TextAfterLastLineFeeds(redMain->toPlainText(), kCopyLastLineFeeds));
}

void LogWindow::onCopyTriggered() {
    // With no selection this puts an empty string on the clipboard.
    QGuiApplication::clipboard()->setText(redMain->textCursor().selection().toPlainText());
}

QString LogWindow::ProposedFileName() {
    // Local time as digits and an underscore, without extension; the dialog's default suffix adds
    // one.
    return QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
}

bool LogWindow::SaveToFile(const QString& path) const {
    // The format follows the chosen name: HTML keeps colours and fonts, any other name gets plain
    // text.
    const QString content =
        IsHtmlName(path) ? redMain->document()->toHtml() : redMain->toPlainText();
    // QSaveFile writes to a temporary file and only replaces `path` on commit, so a failed save
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content.toUtf8());
    return file.commit();
}

void LogWindow::onSaveToFileTriggered() {
    QFileDialog saveDialog(this);
    saveDialog.setObjectName("saveDialog");
    saveDialog.setAcceptMode(QFileDialog::AcceptSave);
    saveDialog.setFileMode(QFileDialog::AnyFile);
    saveDialog.setNameFilters(
        {"Log files (*.log)", "Text files (*.txt)", "HTML files (*.html)", "Any files (*)"});
    saveDialog.setDefaultSuffix("log");
    // A name typed without extension takes the one of the chosen type.
    connect(&saveDialog, &QFileDialog::filterSelected, &saveDialog,
            [&saveDialog](const QString& f) {
                saveDialog.setDefaultSuffix(f.startsWith("Text")   ? "txt"
                                            : f.startsWith("HTML") ? "html"
                                                                   : "log");
            });
    saveDialog.selectFile(ProposedFileName());
    // Nothing is written when the dialog is cancelled or returns no file.
    if (saveDialog.exec() != QDialog::Accepted || saveDialog.selectedFiles().isEmpty()) return;

    const QString path = saveDialog.selectedFiles().first();
    if (!SaveToFile(path)) {
        QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                              QString("Cannot create file \"%1\".").arg(path));
    }
}

void LogWindow::ShowAndRaise() {
    show();
    // raise and activateWindow bring an already visible window to the front and give it focus.
    raise();
    activateWindow();
}

void LogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();  // hides: the window keeps collecting lines
        return;
    }
    QWidget::keyPressEvent(event);
}

void LogWindow::showEvent(QShowEvent* event) {
    // Reloading on every show picks up changes made to the record while the window was hidden.
    RefreshFromSettings();
    QWidget::showEvent(event);
}
