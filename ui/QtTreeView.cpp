#include "QtTreeView.h"

#include "ControlSet.h"
#include "FreqEntry.h"
#include "FreqText.h"

#include <QBrush>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int PictureSize = 16;
const QColor FoundBackground(255, 236, 140);

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void DrawWave(QPainter& p) {
    QPainterPath path(QPointF(1, 8));
    for (int x = 1; x < 15; x += 4) {
        path.quadTo(QPointF(x + 1, 2), QPointF(x + 2, 8));
        path.quadTo(QPointF(x + 3, 14), QPointF(x + 4, 8));
    }
    p.setPen(QPen(QColor(0, 96, 192), 1.6));
    p.drawPath(path);
}

void DrawMast(QPainter& p) {
    p.setPen(QPen(QColor(64, 64, 64), 1.4));
    p.drawLine(QPointF(8, 3), QPointF(4, 15));
    p.drawLine(QPointF(8, 3), QPointF(12, 15));
    p.drawLine(QPointF(6, 9), QPointF(10, 9));
    p.drawLine(QPointF(5, 12), QPointF(11, 12));
    p.setPen(QPen(QColor(200, 0, 0), 1.2));
    p.drawArc(QRectF(4, 0, 8, 6), 30 * 16, 120 * 16);
    p.drawArc(QRectF(2, -2, 12, 10), 30 * 16, 120 * 16);
}

void DrawSearchFrame(QPainter& p) {
    QPen dots(QColor(0, 0, 0), 1, Qt::DotLine);
    p.setPen(dots);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(QPointF(8, 4), QPointF(8, 9.5));
    p.drawPoint(QPointF(8, 12.5));
}

// Without recursion, as every walk over the tree: its depth is the user's.
int CountBelow(const QTreeWidgetItem* item) {
    int count = 0;
    std::vector<const QTreeWidgetItem*> open{item};
    while (!open.empty()) {
        const QTreeWidgetItem* i = open.back();
        open.pop_back();
        count += i->childCount();
        for (int k = 0; k < i->childCount(); ++k)
            open.push_back(i->child(k));
    }
    return count;
}

} // namespace

QIcon DrawTreePicture(TreePicture picture) {
    QPixmap pixmap(PictureSize, PictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (picture == PictureRange) DrawWave(p);
    if (picture == PictureSingle) DrawMast(p);
    if (picture == PictureSearch) DrawSearchFrame(p);
    p.end();
    return QIcon(pixmap);
}

TreeView* QtTreeNode::View() const {
    return Owner;
}

bool QtTreeNode::operator<(const QTreeWidgetItem& other) const {
    // Every item of the tree is made by the view.
    return Owner->Before(parent(), *this, static_cast<const QtTreeNode&>(other));
}

QVariant QtTreeNode::data(int column, int role) const {
    if (role == Qt::FontRole || role == Qt::BackgroundRole) {
        const bool found = FoundIn != 0 && Owner->IsFound(FoundIn);
        if (found && role == Qt::FontRole && column == ColumnName) return Owner->FoundFont();
        if (found && role == Qt::BackgroundRole) return QBrush(FoundBackground);
    }
    return QTreeWidgetItem::data(column, role);
}

void QtTreeNode::setData(int column, int role, const QVariant& value) {
    QTreeWidgetItem::setData(column, role, value);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return;
    if (column != ColumnName && column != ColumnFrequency) return;
    const QString text = value.toString();
    const bool renamed = column == ColumnName && text != Name;
    if (column == ColumnName) Name = text;
    (column == ColumnName ? NameFolded : FreqFolded) = text.toCaseFolded();
    Owner->ItemsChanged();
    if (renamed) Owner->KeepInPlace(*this);
}

QtTreeView::QtTreeView(QTreeWidget* tree) : Widget(tree) {
    Pictures[PictureRange] = DrawTreePicture(PictureRange);
    Pictures[PictureSingle] = DrawTreePicture(PictureSingle);
    Pictures[PictureSearch] = DrawTreePicture(PictureSearch);
    Widget->setColumnCount(TreeColumnCount);
    Widget->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Frequency"),
                             QStringLiteral("Modulation"), QStringLiteral("Step")});
    OpenWatch = QObject::connect(Widget, &QTreeWidget::itemExpanded, Widget,
                                 [this](QTreeWidgetItem* item) { FolderOpened(item); });
    CloseWatch = QObject::connect(Widget, &QTreeWidget::itemCollapsed, Widget,
                                  [this](QTreeWidgetItem* item) {
                                      if (!Syncing) CollapseAll(item);
                                  });
}

QtTreeView::~QtTreeView() {
    QObject::disconnect(OpenWatch);
    QObject::disconnect(CloseWatch);
}

namespace {

// Calls visit for top and every item below it in tree order, parents first, with a path of
// its own rather than the stack.
template <typename Visit> void EachItemBelow(QTreeWidgetItem* top, Visit visit) {
    if (!top) return;
    visit(top);
    std::vector<std::pair<QTreeWidgetItem*, int>> path{{top, 0}};
    while (!path.empty()) {
        QTreeWidgetItem* item = path.back().first;
        const int next = path.back().second++;
        if (next >= item->childCount()) {
            path.pop_back();
            continue;
        }
        QTreeWidgetItem* child = item->child(next);
        visit(child);
        if (child->childCount() > 0) path.emplace_back(child, 0);
    }
}

} // namespace

// Everything below closed first: opening a folder lays out the open folders below it in one
// recursion per level. The layout Qt still owes is done now, while the tree is shallow.
void QtTreeView::ExpandAll(QTreeWidgetItem* item) {
    CollapseAll(item);
    Widget->doItemsLayout();
    // Columns sized to their contents would measure up to a thousand rows at each folder
    // opened: they are sized once, at the end.
    QHeaderView* header = Widget->header();
    std::vector<QHeaderView::ResizeMode> modes;
    for (int c = 0; c < header->count(); ++c) {
        modes.push_back(header->sectionResizeMode(c));
        if (modes.back() == QHeaderView::ResizeToContents)
            header->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    EachItemBelow(item, [](QTreeWidgetItem* i) {
        if (i->childCount() > 0) i->setExpanded(true);
    });
    for (int c = 0; c < header->count(); ++c)
        header->setSectionResizeMode(c, modes[static_cast<std::size_t>(c)]);
}

// Closed from the top: once a folder's rows are gone, closing those below it only forgets
// that they were open.
void QtTreeView::CollapseAll(QTreeWidgetItem* item) {
    if (Closing) return; // a folder this walk closed tells of it
    Closing = true;
    EachItemBelow(item, [](QTreeWidgetItem* i) {
        if (i->isExpanded()) i->setExpanded(false);
    });
    Closing = false;
}

bool QtTreeView::Before(const QTreeWidgetItem* parent, const QtTreeNode& a,
                        const QtTreeNode& b) const {
    // Search hits are named after their frequencies, which sort wrongly as text ("99MHz"
    // after "145.5MHz").
    const auto* folder = dynamic_cast<const QtTreeNode*>(parent);
    if (folder && folder->Pic == PictureSearch && (a.MinHz != b.MinHz || a.MaxHz != b.MaxHz))
        return std::tie(a.MinHz, a.MaxHz) < std::tie(b.MinHz, b.MaxHz);
    return Collator.compare(a.Name, b.Name) < 0;
}

TreeNode* QtTreeView::NodeOf(QTreeWidgetItem* item) {
    return dynamic_cast<QtTreeNode*>(item);
}

QTreeWidgetItem* QtTreeView::ItemOf(TreeNode* node) {
    return dynamic_cast<QtTreeNode*>(node);
}

TreeNode* QtTreeView::AddNode(TreeNode* parent, std::string_view text) {
    auto* item = new QtTreeNode(this);
    item->setText(ColumnName, ToQString(text));
    item->setIcon(ColumnName, Pictures[PictureRange]);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->Fresh = true;
    ++Items;
    ItemsChanged();
    InsertSorted(ItemOf(parent), item);
    return item;
}

void QtTreeView::InsertSorted(QTreeWidgetItem* up, QtTreeNode* item) {
    const int count = up ? up->childCount() : Widget->topLevelItemCount();
    // The first sibling that sorts after the item: the item goes before it.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        auto* sibling = static_cast<QtTreeNode*>(up ? up->child(mid) : Widget->topLevelItem(mid));
        if (Before(up, *item, *sibling))
            hi = mid;
        else
            lo = mid + 1;
    }
    if (up)
        up->insertChild(lo, item);
    else
        Widget->insertTopLevelItem(lo, item);
}

void QtTreeView::KeepInPlace(QtTreeNode& item) {
    QTreeWidgetItem* up = item.parent();
    const int at = up ? up->indexOfChild(&item) : Widget->indexOfTopLevelItem(&item);
    if (at < 0) return; // not in the tree yet: AddNode places it
    const int count = up ? up->childCount() : Widget->topLevelItemCount();
    auto sibling = [&](int i) {
        return static_cast<const QtTreeNode*>(up ? up->child(i) : Widget->topLevelItem(i));
    };
    const bool inPlace = (at == 0 || !Before(up, item, *sibling(at - 1))) &&
                         (at + 1 == count || !Before(up, *sibling(at + 1), item));
    if (inPlace) return;
    if (item.Fresh) {
        // Nothing refers to it yet (no selection, no open state), so it may simply move.
        if (up)
            up->takeChild(at);
        else
            Widget->takeTopLevelItem(at);
        InsertSorted(up, &item);
        return;
    }
    if (auto* folder = dynamic_cast<QtTreeNode*>(up))
        folder->Unsorted = true;
    else
        TopUnsorted = true;
}

void QtTreeView::DeleteNode(TreeNode* node) {
    QTreeWidgetItem* item = ItemOf(node);
    if (!item) return;
    Items -= 1 + CountBelow(item);
    ItemsChanged();
    delete item;
}

void QtTreeView::SetNodeText(TreeNode* node, std::string_view text) {
    if (QTreeWidgetItem* item = ItemOf(node)) item->setText(ColumnName, ToQString(text));
}

void QtTreeView::SetNodePicture(TreeNode* node, TreePicture picture) {
    auto* item = dynamic_cast<QtTreeNode*>(node);
    if (!item) return;
    const bool reorder = (item->Pic == PictureSearch) != (picture == PictureSearch);
    item->Pic = picture;
    item->setIcon(ColumnName, Pictures[picture]);
    // The children go over to the order of the new picture (see Before).
    if (reorder) {
        item->Unsorted = false;
        item->sortChildren(ColumnName, Qt::AscendingOrder);
    }
}

void QtTreeView::SetNodeDetails(TreeNode* node, const FreqEntry& entry) {
    auto* item = dynamic_cast<QtTreeNode*>(node);
    if (!item) return;
    const bool moved = item->MinHz != entry.GetMinFreq() || item->MaxHz != entry.GetMaxFreq();
    item->MinHz = entry.GetMinFreq();
    item->MaxHz = entry.GetMaxFreq();
    // Only the hits of a search are ordered by their range.
    const auto* folder = dynamic_cast<const QtTreeNode*>(item->parent());
    if (moved && folder && folder->Pic == PictureSearch) KeepInPlace(*item);
    std::string range = FreqToText(entry.GetMinFreq());
    // Appended in two steps: GCC 12 warns wrongly about "-" + a string (-Wrestrict).
    if (!entry.IsSingle()) range.append(1, '-').append(FreqToText(entry.GetMaxFreq()));
    item->setText(ColumnFrequency, ToQString(range));
    item->setText(ColumnModulation, QString::fromLatin1(ModulationOf(entry.GetFlags())));
    // A folder made without a step (the root, a search's folder) has no step to show.
    const bool blankStep = !entry.IsSingle() && entry.GetStep() == BlankEntryStep;
    item->setText(ColumnStep, blankStep ? QString() : ToQString(FreqToText(entry.GetStep())));
    if (item->Fresh) {
        item->Fresh = false;
        if (FilterOn) FollowFilter(*item);
    }
}

// Items are made in place and marked when they change out of it: a folder of 100,000 is not
// sorted again at each entry added to it.
void QtTreeView::SortChildren(TreeNode* node) {
    if (auto* item = dynamic_cast<QtTreeNode*>(node)) {
        if (!std::exchange(item->Unsorted, false)) return;
        item->sortChildren(ColumnName, Qt::AscendingOrder);
    } else if (!node && std::exchange(TopUnsorted, false)) {
        Widget->sortItems(ColumnName, Qt::AscendingOrder);
    }
}

TreeNode* QtTreeView::TopNode() const {
    return NodeOf(Widget->topLevelItem(0));
}

void QtTreeView::SelectNode(TreeNode* node) {
    auto* item = dynamic_cast<QtTreeNode*>(node);
    if (!item) return;
    if (FilterOn) Reveal(*item);
    Widget->setCurrentItem(item);
}

void QtTreeView::TakeFocus() {
    Widget->setFocus();
}
