// The Console page: raw command lines to the receiver and the first line of each answer.
#include "Unit1.h"

#include "Look.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int TermAnswerSize = 250; // the answer buffer: 249 characters and the terminator
constexpr int TermFontPixels = 12;
constexpr int TermInputPanelHeight = 26;
constexpr int TermInputHeight = 25;
inline const QColor TermBackground{0, 0, 64};
inline const QColor TermText{Qt::cyan};

} // namespace

void TMain::BuildTermPage() {
    auto* column = new QVBoxLayout(TermSheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    TermOutput = new QPlainTextEdit(TermSheet);
    TermOutput->setReadOnly(true);
    TermOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = TermOutput->palette();
    p.setColor(QPalette::Base, TermBackground);
    p.setColor(QPalette::Text, TermText);
    TermOutput->setPalette(p);
    TermOutput->setFont(MonoFont(TermFontPixels));
    TermOutput->setToolTip(QStringLiteral("Scanner output"));
    // The stretch of 1 gives the output the height left over by the fixed input panel.
    column->addWidget(TermOutput, 1);

    auto* panel = new QWidget(TermSheet);
    panel->setFixedHeight(TermInputPanelHeight);
    auto* line = new QVBoxLayout(panel);
    line->setContentsMargins(0, 0, 0, 0);
    TermInput = new QLineEdit(panel);
    TermInput->setFixedHeight(TermInputHeight);
    TermInput->setToolTip(QStringLiteral("Input command here"));
    PaintAsInput(TermInput);
    line->addWidget(TermInput);
    column->addWidget(panel);

    TermOutput->appendPlainText(QStringLiteral("Direct console to the scanner."));
    TermOutput->appendPlainText(QStringLiteral("Proceed at your own risk!"));

    connect(TermInput, &QLineEdit::returnPressed, this, &TMain::TermInputKeyPress);
    // currentChanged fires for a switch to any page, so the lambda compares the page before it
    // moves the focus.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == TermSheet) TermSheetEnter();
    });
}

// Handles Return in the input line: echo, send, show the answer, then refresh the window. While
// Ignoring() holds, it leaves before anything is sent and the typed text stays in the box.
void TMain::TermInputKeyPress() {
    if (Ignoring()) return;
    const QString typed = TermInput->text();
    TermOutput->appendPlainText(QStringLiteral("> ") + typed);
    // Zeroed, so the append below prints an empty line if Command stores nothing.
    char answer[TermAnswerSize] = {};
    Receiver->Command(typed.toStdString().c_str(), answer, TermAnswerSize);
    TermInput->clear();
    // Latin-1 turns every byte into one character, so an answer byte above 0x7F is still kept,
    // whereas typed text goes out as UTF-8 and one such letter becomes two or more bytes.
    TermOutput->appendPlainText(QString::fromLatin1(answer));
    // The command may have changed the receiver: the window follows what it now holds.
    Receiver->Refresh();
    UpdateDisplay();
}

// Lets the user type a command at once after opening the page.
void TMain::TermSheetEnter() {
    TermInput->setFocus();
}
