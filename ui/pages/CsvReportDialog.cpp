/*
 * Splits a report at its first line break into a wrapped summary and an unwrapped read-only text,
 * and keeps it whole for the Copy button.
 */
#include "CsvReportDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wide enough for a line of a skipped row with its reason.
constexpr int ReportWidth = 560;
constexpr int ReportHeight = 320;

} // namespace

CsvReportDialog::CsvReportDialog(QWidget* parent, const QString& title, const QString& report)
    : QDialog(parent), Report(report) {
    setWindowTitle(title);
    const qsizetype end = report.indexOf(QLatin1Char('\n'));
    const QString summary = end < 0 ? report : report.left(end);
    // Trimmed so that a report ending in a bare line break counts as having no details.
    const QString details = end < 0 ? QString() : report.mid(end + 1).trimmed();
    auto* column = new QVBoxLayout(this);
    Summary = new QLabel(summary, this);
    Summary->setWordWrap(true);
    Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(Summary);
    Details = new QPlainTextEdit(details, this);
    Details->setReadOnly(true);
    Details->setLineWrapMode(QPlainTextEdit::NoWrap);
    Details->setVisible(!details.isEmpty());
    column->addWidget(Details, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CopyButton = new QPushButton(tr("Copy"), this);
    CopyButton->setToolTip(tr("Copy the whole report"));
    CloseButton = new QPushButton(tr("Close"), this);
    CloseButton->setDefault(true);
    buttons->addWidget(CopyButton);
    buttons->addWidget(CloseButton);
    column->addLayout(buttons);
    // Copies the member: the report parameter is a reference that may be gone by the click.
    connect(CopyButton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(Report); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Comes after the layout is filled, as the size hint depends on it; hidden details add no
    // height.
    resize(ReportWidth, details.isEmpty() ? sizeHint().height() : ReportHeight);
}
