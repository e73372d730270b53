// The Console page: raw command lines to the receiver and the first line of each answer.
#pragma once

#include "PageHost.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

class ConsolePage : public QWidget {
    Q_OBJECT
public:
    ConsolePage(PageHost& host, QWidget* parent);

    // The page is shown: the keyboard goes to the command line.
    void TermSheetEnter();

private:
    void TermInputKeyPress(); // Enter: sends the line as typed and logs the answer

    // Named "Output" and "Command" for screen readers and tests.
    QPlainTextEdit* TermOutput = nullptr;
    QLineEdit* TermInput = nullptr;
    PageHost& Host;
};
