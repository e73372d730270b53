// The box that tells what an import or export of a CSV file did: the summary line, then the
// rows skipped or changed (by line number) or the ranges left out, in a read-only text the
// user can select and copy whole with one button.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CsvReportDialog : public QDialog {
    Q_OBJECT
public:
    // report: the summary line, then one line per detail (CsvExchange.h's reports).
    CsvReportDialog(QWidget* parent, const QString& title, const QString& report);

    QLabel* Summary = nullptr;
    QPlainTextEdit* Details = nullptr; // hidden when there are none
    QPushButton* CopyButton = nullptr; // the whole report to the clipboard
    QPushButton* CloseButton = nullptr;

private:
    QString Report;
};
