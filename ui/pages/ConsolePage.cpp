/*
 * Enter echoes the line, puts it in the history and hands it to the engine; the answer arrives
 * later in a callback and is added to the output. Sent holds the history and Shown is the place in
 * it, where Sent.size() stands for the unsent line kept in Typing. Code that changes Sent must
 * therefore set Shown again. Nothing is saved until StartHistory has named a file and allowed
 * writing.
 */
#include "ConsolePage.h"

#include "FreqFile.h"
#include "Look.h"
#include "RegularFile.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr int TermAnswerSize = 250; // the answer buffer: 249 characters and the terminator
constexpr int TermFontPixels = 12;
constexpr int TermInputPanelHeight = 26;
constexpr int TermInputHeight = 25;
inline const QColor TermBackground{0, 0, 64};
inline const QColor TermText{Qt::cyan};

} // namespace

ConsolePage::ConsolePage(PageHost& host, QWidget* parent) : QWidget(parent), Host(host) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    TermOutput = new QPlainTextEdit(this);
    TermOutput->setAccessibleName(tr("Output"));
    TermOutput->setReadOnly(true);
    TermOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = TermOutput->palette();
    p.setColor(QPalette::Base, TermBackground);
    p.setColor(QPalette::Text, TermText);
    TermOutput->setPalette(p);
    TermOutput->setFont(MonoFont(TermFontPixels));
    TermOutput->setToolTip(tr("Scanner output"));
    column->addWidget(TermOutput, 1);

    auto* panel = new QWidget(this);
    panel->setFixedHeight(TermInputPanelHeight);
    auto* line = new QVBoxLayout(panel);
    line->setContentsMargins(0, 0, 0, 0);
    TermInput = new QLineEdit(panel);
    TermInput->setAccessibleName(tr("Command"));
    TermInput->setFixedHeight(TermInputHeight);
    TermInput->setToolTip(tr("Input command here"));
    PaintAsInput(TermInput);
    line->addWidget(TermInput);
    column->addWidget(panel);

    TermOutput->appendPlainText(tr("Direct console to the scanner."));
    TermOutput->appendPlainText(tr("Proceed at your own risk!"));

    connect(TermInput, &QLineEdit::returnPressed, this, &ConsolePage::TermInputKeyPress);
    // The filter sees keys before the line edit does, which lets the page take Up and Down for
    // itself.
    TermInput->installEventFilter(this);
}

bool ConsolePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TermInput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            WalkHistory(key == Qt::Key_Up ? -1 : 1);
            // Handled here, so the line edit does not get the key; other keys go on as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// With two commands kept, Shown begins at 2: Up shows the newest (1), Up again the oldest (0), and
// a third Up does nothing. Two Downs then bring back the line being typed.
void ConsolePage::WalkHistory(int direction) {
    if (direction < 0 && Shown == 0) return;
    if (direction > 0 && Shown >= Sent.size()) return;
    // Saved only on leaving the unsent line; changes made to a recalled command are lost on the
    // next step.
    if (Shown == Sent.size()) Typing = TermInput->text();
    Shown = direction < 0 ? Shown - 1 : Shown + 1;
    TermInput->setText(Shown < Sent.size() ? Sent[Shown] : Typing);
}

QString ConsolePage::StartHistory(std::filesystem::path file, bool writable) {
    HistoryFile = std::move(file);
    HistoryWritable = writable;
    Sent.clear();
    std::string bytes, problem;
    const FileOpen read = ReadRegularFile(HistoryFile, bytes, &problem);
    for (std::string_view rest = bytes; !rest.empty();) {
        // A last line without a line feed makes find return npos, which min turns into the length
        // of what is left.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        // Skips the line feed too, but not past the end: for "a\nb" it removes 2 characters, then
        // min(2, 1) = 1, and the loop ends.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Accepts files with Windows line ends.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) Sent.push_back(QString::fromUtf8(line.data(), qsizetype(line.size())));
    }
    // The newest are at the end, so the surplus goes from the front: of 130 lines the first 30 are
    // dropped.
    if (Sent.size() > MaxConsoleHistory)
        Sent.erase(Sent.begin(), Sent.end() - std::ptrdiff_t(MaxConsoleHistory));
    Shown = Sent.size();
    // Only a refused read is told to the user; a missing file gives an empty history without a
    // word.
    if (read != FileOpen::Refused) return {};
    return tr("The console's history could not be read from %1: %2. It starts empty.")
        .arg(QString::fromStdString(HistoryFile.string()), QString::fromStdString(problem));
}

// Empty lines and a repeat of the last command are not kept, as in a shell.
void ConsolePage::Remember(const QString& command) {
    // Done even for a command that is not kept, so that the next Up begins at the newest one.
    Shown = Sent.size();
    Typing.clear();
    if (command.isEmpty() || (!Sent.empty() && Sent.back() == command)) return;
    Sent.push_back(command);
    // One command was added, so removing one is enough to get back to the limit.
    if (Sent.size() > MaxConsoleHistory) Sent.erase(Sent.begin());
    // Set again, as the size may have changed since the first line.
    Shown = Sent.size();
    SaveHistory();
}

// Replaced whole through a temporary file, so that a crash leaves the old history or the new
// one; not synced, as the settings are not: a lost line costs little.
void ConsolePage::SaveHistory() {
    // Without a file or leave to write, the history lasts only as long as the page.
    if (!HistoryWritable || HistoryFile.empty()) return;
    std::string text;
    for (const QString& c : Sent)
        text += c.toStdString() + '\n';
    std::string why;
    const bool saved = WriteFileAtomically(HistoryFile, text, &why, false);
    // Each command triggers a save, so a lasting failure is told once; a save that succeeds arms
    // the message again.
    if (!saved && !HistoryFailed)
        Host.ShowProblem(
            tr("The console's history was not saved: %1").arg(QString::fromStdString(why)));
    HistoryFailed = !saved;
}

void ConsolePage::TermInputKeyPress() {
    // The typed line stays in the box, neither sent nor added to the history.
    if (Host.Ignoring()) return;
    const QString typed = TermInput->text();
    TermOutput->appendPlainText(QStringLiteral("> ") + typed);
    TermInput->clear();
    Remember(typed);
    // The command is copied into the request, since the box is already cleared and the request may
    // run later.
    Host.Engine().Ask<std::string>(
        Host.CurrentOrigin(),
        [command = typed.toStdString()](AR8000& r) {
            // Zeroed, so that the answer is an empty string if nothing is written to it.
            char answer[TermAnswerSize] = {};
            r.Command(command.c_str(), answer, TermAnswerSize);
            // The command may have changed the receiver: the window follows what it now holds.
            r.Refresh();
            return std::string(answer);
        },
        [this](std::string answer) {
            TermOutput->appendPlainText(QString::fromLatin1(answer.c_str()));
        });
}

void ConsolePage::TermSheetEnter() {
    TermInput->setFocus();
}
