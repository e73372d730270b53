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

    QPlainTextEdit* TermOutput = nullptr;
    QLineEdit* TermInput = nullptr;
    void TermInputKeyPress(); // Enter: sends the line as typed and logs the answer
    void TermSheetEnter();

private:
    PageHost& Host;
};
