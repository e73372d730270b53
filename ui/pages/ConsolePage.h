// The Console page: raw command lines to the receiver and the first line of each answer; the
// commands sent are kept, Up and Down walk them, and a file keeps them across runs.
#pragma once

#include "PageHost.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <filesystem>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

// The commands kept: the newest this many, in a file of one command per line in the data
// folder.
constexpr std::size_t MaxConsoleHistory = 100;
constexpr const char* ConsoleHistoryFileName = "ConsoleHistory.txt";

class ConsolePage : public QWidget {
    Q_OBJECT
public:
    ConsolePage(PageHost& host, QWidget* parent);

    // The page is shown: the keyboard goes to the command line.
    void TermSheetEnter();
    // Reads the history kept in file and, when writable, rewrites the file after each command
    // from now on. A missing file is an empty history; one that cannot be read too, with why
    // returned for the user (else empty). GUI thread.
    QString StartHistory(std::filesystem::path file, bool writable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TermInputKeyPress(); // Enter: sends the line as typed and logs the answer
    void Remember(const QString& command);
    void SaveHistory();
    // Up (-1) or Down (+1) through the history; past the newest is the line being typed.
    void WalkHistory(int direction);

    // Named "Output" and "Command" for screen readers and tests.
    QPlainTextEdit* TermOutput = nullptr;
    QLineEdit* TermInput = nullptr;
    PageHost& Host;
    std::vector<QString> Sent; // the commands kept, oldest first
    std::size_t Shown = 0;     // the command in the box; Sent.size(): the line being typed
    QString Typing;            // the line being typed, kept while Up shows older ones
    std::filesystem::path HistoryFile;
    bool HistoryWritable = false;
    bool HistoryFailed = false; // the last save failed: said once, until one succeeds
};
