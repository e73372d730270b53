#include "ConsolePage.h"

#include "Look.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <string>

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
}

void ConsolePage::TermInputKeyPress() {
    if (Host.Ignoring()) return;
    const QString typed = TermInput->text();
    TermOutput->appendPlainText(QStringLiteral("> ") + typed);
    TermInput->clear();
    Host.Engine().Ask<std::string>(
        Host.CurrentOrigin(),
        [command = typed.toStdString()](AR8000& r) {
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
