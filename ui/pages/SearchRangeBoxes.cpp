// The Search page's From and To boxes: what is typed there becomes the range on Enter, on
// leaving the box and on Start, or the boxes say why not.
#include "SearchPage.h"

#include "FreqBox.h"
#include "FreqText.h"

#include <QApplication>
#include <QLineEdit>

namespace {

QString Mhz(int32_t hz) {
    return QString::fromStdString(MegahertzText(hz));
}

} // namespace

bool SearchPage::SetSearchRangeFromInputs(bool quietPair) {
    if (Limits.MaxFreqHz <= 0 || SearchStep <= 0) {
        // Nothing to align the range to, nor to check it against, before a receiver answered.
        if (!quietPair) Host.ShowProblem(tr("No receiver is connected: connect one to search"));
        return false;
    }
    const struct {
        QLineEdit* Box;
        QString Caption;
    } boxes[] = {{MinFreqInput, tr("From")}, {MaxFreqInput, tr("To")}};
    FreqReading read[2];
    QString problem;
    for (int i = 0; i < 2; ++i) {
        read[i] = ReadFreqBox(boxes[i].Box->text(), Limits.MinFreqHz, Limits.MaxFreqHz);
        MarkBox(boxes[i].Box, read[i].Problem);
        if (!read[i].Read() && problem.isEmpty())
            problem = tr("%1: %2").arg(boxes[i].Caption, read[i].Problem);
    }
    if (!problem.isEmpty()) {
        Host.ShowProblem(problem);
        return false;
    }
    const int32_t fromHz = read[0].Hz, toHz = read[1].Hz;
    // The range in force: the boxes show it again as they first did.
    if (fromHz == SearchMin && toHz == SearchMax) {
        MinFreqInput->setText(QString::fromStdString(FreqToText(SearchMin)));
        MaxFreqInput->setText(QString::fromStdString(FreqToText(SearchMax)));
        return true;
    }
    if (SetSearchRange(fromHz, toHz)) return true;
    if (quietPair) return false;
    const QString range = tr("%1–%2 MHz").arg(Mhz(fromHz), Mhz(toHz));
    problem = fromHz > toHz
                  ? tr("%1 is no range: From lies above To").arg(range)
                  : tr("%1 is too narrow to search: a range takes more than %2 steps of %3")
                        .arg(range)
                        .arg(SearchRangeMinSteps)
                        .arg(QString::fromStdString(FreqToText(SearchStep)));
    MarkBox(MinFreqInput, problem);
    MarkBox(MaxFreqInput, problem);
    Host.ShowProblem(problem);
    return false;
}

void SearchPage::RangeInputDone(QLineEdit* left) {
    // The focus gone from the window (to another program's, or the window closing, its host
    // half destroyed): the user has not left the box, and finds it as it was on coming back.
    const QWidget* now = QApplication::focusWidget();
    if (!now || Host.Ignoring()) return;
    // Gone on from one range box to the other: the range is still being typed, and a pair
    // that is no range yet is not worth a word.
    const bool toOther = now != left && (now == MinFreqInput || now == MaxFreqInput);
    SetSearchRangeFromInputs(toOther);
}
