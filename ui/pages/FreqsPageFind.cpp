// The Freqs page's find box: the tree shows only the entries matching a name or a frequency.
// On a large tree it waits for a pause in typing, so that a word typed fast costs one filter.
// Also the tree's "*" key, which opens every folder below the current one.
#include "FreqsPage.h"

#include "PageHost.h"
#include "QtTreeView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

void FreqsPage::BuildFind(QVBoxLayout* column) {
    auto* line = new QHBoxLayout;
    FreqFind = new QLineEdit(this);
    FreqFind->setPlaceholderText(QStringLiteral("Find a name or a frequency (145.5 is MHz)"));
    FreqFind->setToolTip(QStringLiteral(
        "Shows the entries whose name holds the text, or whose frequency or range holds the "
        "frequency; Escape shows them all again"));
    FreqFind->setClearButtonEnabled(true);
    FreqFind->installEventFilter(this); // Escape, and the focus taken
    connect(FreqFind, &QLineEdit::textChanged, this, &FreqsPage::FreqFindChange);
    connect(FreqFind, &QLineEdit::returnPressed, this, &FreqsPage::ApplyFreqFind);
    FreqFindTimer = new QTimer(this);
    FreqFindTimer->setSingleShot(true);
    FreqFindTimer->setInterval(FindDelayMs);
    connect(FreqFindTimer, &QTimer::timeout, this, &FreqsPage::ApplyFreqFind);
    line->addWidget(FreqFind, 1);
    FreqFileName = new QLabel(this);
    FreqFileName->setToolTip(QStringLiteral("The file Save writes"));
    line->addWidget(FreqFileName);
    column->addLayout(line);
}

bool FreqsPage::eventFilter(QObject* watched, QEvent* event) {
    // "*" opens everything below the current folder, by the view's own walk (Qt's would
    // overflow the stack on a deep tree).
    if (watched == FreqList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk && FreqTree) {
        FreqTree->ExpandAll(FreqList->currentItem());
        return true;
    }
    if (watched == FreqFind && event->type() == QEvent::FocusIn && FreqTree)
        FreqTree->PrepareFilter();
    if (watched == FreqFind && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !FreqFind->text().isEmpty()) {
        FreqFind->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FreqsPage::FreqFindChange(const QString& text) {
    // Showing the whole tree again is never put off: Escape and the clear button act at once.
    if (text.trimmed().isEmpty() || FreqTree->ItemCount() < FindDelayItems)
        ApplyFreqFind();
    else
        FreqFindTimer->start(); // restarted by each key
}

void FreqsPage::ApplyFreqFind() {
    FreqFindTimer->stop();
    const int found = FreqTree->ApplyFilter(FreqFind->text());
    if (FreqTree->Filtering())
        Host.ShowStatus(found == 1 ? QStringLiteral("1 entry matches")
                                   : QStringLiteral("%1 entries match").arg(found));
}
