// The find box's filter of the tree. A pass matches the items' texts, kept side by side, and
// marks the items it shows with the pass's number (matched, shown, holds a match); then it
// changes the view only where that can be seen: each change of a row's hidden or open state
// costs Qt a persistent index, and every open row a place in the next layout, so on 100,000
// items the work is kept to the rows in sight.
#include "QtTreeView.h"

#include "FreqEntry.h"
#include "FreqText.h"

#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

QtTreeNode& NodeAt(QTreeWidgetItem* item) {
    // Every item of the tree is made by the view.
    return static_cast<QtTreeNode&>(*item);
}

QtTreeNode* ParentOf(const QtTreeNode& item) {
    return static_cast<QtTreeNode*>(item.parent());
}

// A name and a frequency text take about this many characters together.
constexpr std::size_t ExpectedTextChars = 24;

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool Holds(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

} // namespace

TreeFilter::TreeFilter(const QString& text) {
    const QString trimmed = text.trimmed();
    Folded = View(trimmed.toCaseFolded());
    std::string compact = trimmed.toStdString();
    std::erase_if(compact, [](unsigned char c) { return std::isspace(c); });
    // Only a text that starts as a number is looked for among frequencies: "m" or "h" would
    // otherwise find every "MHz".
    if (compact.empty() ||
        !(std::isdigit(static_cast<unsigned char>(compact.front())) || compact.front() == '.'))
        return;
    FreqFolded = View(QString::fromStdString(compact).toCaseFolded());
    const bool unit = std::any_of(compact.begin(), compact.end(),
                                  [](unsigned char c) { return std::isalpha(c); });
    FreqHz = TextToFreq(unit ? compact : compact + "M");
}

bool TreeFilter::Matches(std::u16string_view nameFolded, std::u16string_view freqFolded,
                         int32_t minHz, int32_t maxHz) const {
    if (Holds(nameFolded, Folded)) return true;
    // The widest range (the root, a folder made new) is no range the user gave: it would
    // match every frequency.
    if (FreqFolded.empty() || (minHz == MinEntryFreq && maxHz == MaxEntryFreq)) return false;
    if (Holds(freqFolded, FreqFolded)) return true;
    return FreqHz != 0 && minHz <= FreqHz && FreqHz <= maxHz;
}

void QtTreeView::DeferLayout() {
    // Qt offers no call for it but each that hides or shows a row: one that changes nothing.
    if (QTreeWidgetItem* top = Widget->topLevelItem(0)) top->setHidden(top->isHidden());
}

void QtTreeView::IndexItems() {
    if (IndexedGeneration == Generation) return;
    FilterRows.clear();
    FilterText.clear();
    FilterRows.reserve(static_cast<std::size_t>(Items));
    FilterText.reserve(static_cast<std::size_t>(Items) * ExpectedTextChars);
    IndexBelow(nullptr, -1);
    IndexedGeneration = Generation;
}

void QtTreeView::IndexBelow(QTreeWidgetItem* parent, int parentRow) {
    const int count = parent ? parent->childCount() : Widget->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QtTreeNode& item = NodeAt(parent ? parent->child(i) : Widget->topLevelItem(i));
        const auto at = static_cast<uint32_t>(FilterText.size());
        FilterText += View(item.NameFolded);
        FilterText += View(item.FreqFolded);
        const auto nameSize = static_cast<uint32_t>(item.NameFolded.size());
        FilterRows.push_back({&item, parentRow, item.MinHz, item.MaxHz, at, nameSize, at + nameSize,
                              static_cast<uint32_t>(item.FreqFolded.size())});
        IndexBelow(&item, static_cast<int>(FilterRows.size()) - 1);
    }
}

int QtTreeView::MatchItems() {
    IndexItems();
    const std::u16string_view text(FilterText);
    ShownKids.assign(FilterRows.size(), 0);
    int found = 0;
    // Children lie after their parents: from the end, a row's children are all counted by
    // the time it is reached. Only the rows shown are written to their items.
    for (auto r = static_cast<int>(FilterRows.size()) - 1; r >= 0; --r) {
        const FilterRow& row = FilterRows[r];
        const bool match =
            Active.Matches(text.substr(row.NameAt, row.NameSize),
                           text.substr(row.FreqAt, row.FreqSize), row.MinHz, row.MaxHz);
        const int kids = ShownKids[r];
        if (!match && kids == 0) continue;
        QtTreeNode& item = *row.Item;
        if (match) {
            item.FoundIn = Pass;
            ++found;
        }
        if (kids > 0) item.HoldsIn = Pass;
        item.ShownIn = Pass;
        item.ShownChildren = kids;
        if (row.Parent >= 0) ++ShownKids[row.Parent];
    }
    return found;
}

int QtTreeView::ApplyFilter(const QString& text) {
    TreeFilter filter(text);
    if (filter.IsEmpty()) {
        ClearFilter();
        return 0;
    }
    Active = std::move(filter);
    FilterOn = true;
    ++Pass;
    BoldFont = Widget->font();
    BoldFont.setBold(true);
    const int found = MatchItems();
    Syncing = true;
    FolderQueue queue;
    for (int i = 0; i < Widget->topLevelItemCount(); ++i) {
        QtTreeNode& top = NodeAt(Widget->topLevelItem(i));
        SetShown(top, top.ShownIn == Pass);
        if (top.ShownIn == Pass && top.childCount() > 0) queue.push_back(&top);
    }
    Budget budget{FilterShownRows, FilterSyncedItems};
    ShowFolders(queue, budget);
    Syncing = false;
    Widget->viewport()->update();
    return found;
}

void QtTreeView::ShowFolders(FolderQueue& queue, Budget& budget) {
    while (!queue.empty()) {
        QtTreeNode& folder = *queue.front();
        queue.pop_front();
        const bool holds = folder.HoldsIn == Pass;
        const int rows = holds ? folder.ShownChildren : 0;
        const int items = folder.childCount();
        if (rows > budget.Rows || items > budget.Items) {
            SetOpen(folder, false);
            continue;
        }
        budget.Rows -= rows;
        budget.Items -= items;
        SyncChildren(folder, &queue);
        // A folder the filter opened for an earlier text goes back as it was.
        if (holds)
            SetOpen(folder, true);
        else if (folder.ExpansionSaved)
            SetOpen(folder, folder.ExpandedBefore);
    }
}

void QtTreeView::SyncChildren(QtTreeNode& folder, FolderQueue* queue) {
    folder.SyncedIn = Pass;
    folder.Touched = true;
    const int count = folder.childCount();
    for (int i = 0; i < count; ++i) {
        QtTreeNode& child = NodeAt(folder.child(i));
        const bool shown = child.ShownIn == Pass;
        SetShown(child, shown);
        if (!shown || child.childCount() == 0 || child.SyncedIn == Pass) continue;
        if (queue)
            queue->push_back(&child);
        else
            SetOpen(child, false);
    }
}

void QtTreeView::SetShown(QtTreeNode& item, bool shown) {
    if (item.Hidden != shown) return;
    item.Hidden = !shown;
    item.setHidden(item.Hidden);
}

void QtTreeView::SetOpen(QtTreeNode& folder, bool open) {
    if (folder.isExpanded() == open) return;
    if (!folder.ExpansionSaved) {
        folder.ExpansionSaved = true;
        folder.ExpandedBefore = !open;
    }
    folder.Touched = true;
    DeferLayout();
    folder.setExpanded(open);
}

void QtTreeView::FolderOpened(QTreeWidgetItem* item) {
    auto* folder = dynamic_cast<QtTreeNode*>(item);
    if (!FilterOn || Syncing || !folder || folder->SyncedIn == Pass) return;
    Syncing = true;
    FolderQueue queue;
    SyncChildren(*folder, &queue);
    Budget budget{FilterShownRows, FilterSyncedItems};
    ShowFolders(queue, budget);
    Syncing = false;
}

void QtTreeView::FollowFilter(QtTreeNode& item) {
    item.SyncedIn = Pass; // it has no children yet
    if (Active.Matches(View(item.NameFolded), View(item.FreqFolded), item.MinHz, item.MaxHz)) {
        item.FoundIn = Pass;
        Reveal(item);
        return;
    }
    QtTreeNode* folder = ParentOf(item);
    if (!folder) {
        SetShown(item, false);
    } else if (folder->Hidden) {
        // Out of sight anyway: the folder's items are set when it is shown.
        folder->SyncedIn = 0;
    } else if (folder->SyncedIn == Pass) {
        SetShown(item, false);
    }
}

void QtTreeView::Reveal(QtTreeNode& item) {
    std::vector<QtTreeNode*> folders; // nearest first
    for (QtTreeNode* up = ParentOf(item); up; up = ParentOf(*up))
        folders.push_back(up);
    bool wasShown = item.ShownIn == Pass;
    item.ShownIn = Pass;
    for (QtTreeNode* up : folders) {
        if (up->HoldsIn != Pass) {
            up->HoldsIn = Pass;
            up->ShownChildren = 0;
        }
        if (!wasShown) ++up->ShownChildren;
        wasShown = up->ShownIn == Pass;
        up->ShownIn = Pass;
    }
    const bool syncing = Syncing;
    Syncing = true;
    for (auto up = folders.rbegin(); up != folders.rend(); ++up) {
        SetShown(**up, true);
        if ((*up)->SyncedIn != Pass) SyncChildren(**up, nullptr);
        SetOpen(**up, true);
    }
    SetShown(item, true);
    Syncing = syncing;
}

void QtTreeView::Restore(QtTreeNode& item) {
    if (item.Hidden) {
        item.Hidden = false;
        item.setHidden(false);
    }
    if (item.ExpansionSaved) {
        item.ExpansionSaved = false;
        if (item.isExpanded() != item.ExpandedBefore) {
            DeferLayout();
            item.setExpanded(item.ExpandedBefore);
        }
    }
    // Only below a folder the filter changed anything in is there anything to give back.
    if (!item.Touched) return;
    item.Touched = false;
    const int count = item.childCount();
    for (int i = 0; i < count; ++i)
        Restore(NodeAt(item.child(i)));
}

void QtTreeView::ClearFilter() {
    if (!FilterOn) return;
    FilterOn = false;
    for (int i = 0; i < Widget->topLevelItemCount(); ++i)
        Restore(NodeAt(Widget->topLevelItem(i)));
    // The entry chosen while the filter was on stays in sight.
    if (QTreeWidgetItem* current = Widget->currentItem()) {
        for (QTreeWidgetItem* up = current->parent(); up; up = up->parent())
            up->setExpanded(true);
        Widget->scrollToItem(current);
    }
    Widget->viewport()->update();
}
