// The Freqs page's find box: the tree shows only the entries matching a name or a frequency.
// On a large tree it waits for a pause in typing, so that a word typed fast costs one filter.
// Also the tree's "*" key, which opens every folder below the current one.
#include "FreqsPage.h"

#include "FreqTreeView.h"

#include "FreqTreeModel.h"
#include "PageHost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

void FreqsPage::BuildFind(QVBoxLayout* column) {
    auto* line = new QHBoxLayout;
    FreqFind = new QLineEdit(this);
    FreqFind->setPlaceholderText(tr("Find a name or a frequency (145.5 is MHz)"));
    FreqFind->setToolTip(
        tr("Shows the entries whose name holds the text, or whose frequency or range holds the "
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
    FreqFileName->setToolTip(tr("The file Save writes"));
    line->addWidget(FreqFileName);
    column->addLayout(line);
}

bool FreqsPage::eventFilter(QObject* watched, QEvent* event) {
    // "*" opens everything below the current folder, by the view's own walk (Qt's would
    // overflow the stack on a deep tree).
    if (watched == FreqList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk) {
        ExpandAll(FreqList->currentIndex());
        return true;
    }
    if (watched == FreqFind && event->type() == QEvent::FocusIn) PrepareFind();
    if (watched == FreqFind && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !FreqFind->text().isEmpty()) {
        FreqFind->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The texts are read a slice at a time while the user starts typing.
void FreqsPage::PrepareFind() {
    if (!FreqTree->PrepareFilter(FindIndexSlice))
        QTimer::singleShot(0, this, &FreqsPage::PrepareFind);
}

void FreqsPage::FreqFindChange(const QString& text) {
    // Showing the whole tree again is never put off: Escape and the clear button act at once.
    if (text.trimmed().isEmpty() || Db.EntryCount() < FindDelayItems)
        ApplyFreqFind();
    else
        FreqFindTimer->start(); // restarted by each key
}

// The model is made again: the folders open before the first filter are opened again when the
// box is emptied, the selected entry is kept in sight.
void FreqsPage::ApplyFreqFind() {
    FreqFindTimer->stop();
    const bool was = FreqTree->Filtering();
    if (!was && FreqFind->text().trimmed().isEmpty()) return;
    const int found = FreqTree->SetFilter(FreqFind->text());
    if (FreqTree->Filtering()) {
        for (const QModelIndex& folder :
             FreqTree->FoldersToOpen(FilterShownRows, FilterSyncedItems))
            FreqList->expand(folder);
    } else {
        ExpandRoot();
        for (const FreqEntry* open : OpenFolders)
            FreqList->expand(FreqTree->IndexOf(open));
    }
    if (const QModelIndex at = FreqTree->IndexOf(SelectedEntry); at.isValid()) {
        for (QModelIndex up = at.parent(); up.isValid(); up = up.parent())
            FreqList->expand(up);
        FreqList->setCurrentIndex(at);
        FreqList->scrollTo(at);
    }
    if (FreqTree->Filtering())
        Host.ShowStatus(found == 1 ? tr("1 entry matches") : tr("%1 entries match").arg(found));
}

// Everything below closed first, the layout Qt still owes done now while the tree is shallow;
// then each folder opens with only its own rows to lay out.
namespace {

// The levels below top, counted up to cap.
int DepthBelow(const FreqEntry& top, int cap) {
    int depth = 0, deepest = 0;
    for (const FreqEntry* e = top.GetFirstChild(); e && deepest < cap;) {
        if (e->GetFirstChild()) {
            e = e->GetFirstChild();
            deepest = std::max(deepest, ++depth);
            continue;
        }
        while (e != &top && !e->GetNext()) {
            e = e->GetParent();
            --depth;
        }
        e = e == &top ? nullptr : e->GetNext();
    }
    return deepest + (top.GetFirstChild() ? 1 : 0);
}

} // namespace

void FreqsPage::ExpandAll(const QModelIndex& folder) {
    const FreqEntry* top = FreqTree->EntryAt(folder);
    if (!top) return;
    CollapseAll(folder);
    // A shallow tree is laid out once, after every folder is open; a deep one level by level,
    // as Qt's layout of the open folders recurses once per level.
    if (DepthBelow(*top, ShallowLayoutDepth + 1) <= ShallowLayoutDepth)
        FreqList->DeferLayout();
    else
        FreqList->doItemsLayout();
    // Columns sized to their contents would measure up to a thousand rows at each folder
    // opened: they are sized once, at the end.
    QHeaderView* header = FreqList->header();
    std::vector<QHeaderView::ResizeMode> modes;
    for (int c = 0; c < header->count(); ++c) {
        modes.push_back(header->sectionResizeMode(c));
        if (modes.back() == QHeaderView::ResizeToContents)
            header->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    for (const FreqEntry* e = top; e; e = FreqEntry::NextInTree(e, top)) {
        if (!e->GetFirstChild()) continue;
        const QModelIndex at = FreqTree->IndexOf(e);
        if (at.isValid() && FreqTree->hasChildren(at)) FreqList->expand(at);
    }
    for (int c = 0; c < header->count(); ++c)
        header->setSectionResizeMode(c, modes[static_cast<std::size_t>(c)]);
}

// Closed from the top: once a folder's rows are gone, closing those below it only forgets
// that they were open. An open folder's folders above it are open, so the walk goes only
// into open ones.
void FreqsPage::CollapseAll(const QModelIndex& folder) {
    const FreqEntry* top = FreqTree->EntryAt(folder);
    if (!top || Closing) return; // a folder this walk closed tells of it
    Closing = true;
    for (const FreqEntry* e = top; e;) {
        const QModelIndex at = e->GetFirstChild() ? FreqTree->IndexOf(e) : QModelIndex();
        const bool open = at.isValid() && (FreqList->isExpanded(at) || OpenFolders.count(e));
        if (open) {
            FreqList->collapse(at);
            if (!FreqTree->Filtering()) OpenFolders.erase(e);
        }
        e = open || e == top ? FreqEntry::NextInTree(e, top) : FreqEntry::NextPastChildren(e, top);
    }
    Closing = false;
}
