// The frequency database's tree-view interface over a QTreeWidget (the tree of the Freqs page).
#pragma once

#include "TreeView.h"

#include <QCollator>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QTreeWidgetItem>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class QTreeWidget;

class QtTreeView;

// The columns of the tree.
enum TreeColumn : int { ColumnName = 0, ColumnFrequency, ColumnModulation, ColumnStep };
constexpr int TreeColumnCount = 4;

// A tree item that is also the database's node handle.
class QtTreeNode : public QTreeWidgetItem, public TreeNode {
public:
    explicit QtTreeNode(QtTreeView* view) : Owner(view) {}
    TreeView* View() const override;
    // Children are ordered by name as the user's language sorts it; the hits of a search
    // by frequency.
    bool operator<(const QTreeWidgetItem& other) const override;
    // A match of the find box is drawn highlighted: its look comes from here rather than
    // being stored, so marking 100,000 items sends no change of data for each one.
    QVariant data(int column, int role) const override;
    // Keeps a copy of the texts the find box reads: a text read through data() costs a
    // QVariant each time, too much for 100,000 items on every key.
    void setData(int column, int role, const QVariant& value) override;

private:
    friend class QtTreeView;
    QtTreeView* Owner;
    TreePicture Pic = PictureRange;
    int32_t MinHz = 0; // the entry's range, which orders the hits of a search
    int32_t MaxHz = 0;
    QString Name;       // the Name column: the order compares it often
    QString NameFolded; // the Name column, case-folded
    QString FreqFolded; // the Frequency column, case-folded
    // The find box's passes (QtTreeView::Pass) in which the item matched, was shown (matched
    // or held a match), held a match, and had its children set to show what the pass found.
    // An older number means "not in this pass": a new pass costs no reset of every item.
    uint32_t FoundIn = 0;
    uint32_t ShownIn = 0;
    uint32_t HoldsIn = 0;
    uint32_t SyncedIn = 0;
    int ShownChildren = 0;       // of the pass ShownIn names
    bool Fresh = false;          // made, its details not yet set
    bool Unsorted = false;       // a child's name or range put it out of place since
    bool Hidden = false;         // hidden by the find box (no one else hides items)
    bool Touched = false;        // the find box changed something below it
    bool ExpansionSaved = false; // the find box opened or closed it
    bool ExpandedBefore = false; // and it was open before that
};

// What the find box looks for: a part of a name (any case), and a frequency. A number without
// a unit is MHz, as on the Tune page ("145.5" is 145.5 MHz). An entry matches when its name
// contains the text, when its Frequency column contains it ("145.5" finds "145.5MHz" and
// "145.5125MHz"), or when its frequency or range holds the frequency ("145.5" finds
// "145.2MHz-145.8MHz").
struct TreeFilter {
    explicit TreeFilter(const QString& text);
    // nameFolded, freqFolded: the Name and Frequency columns case-folded.
    bool Matches(std::u16string_view nameFolded, std::u16string_view freqFolded, int32_t minHz,
                 int32_t maxHz) const;
    bool IsEmpty() const { return Folded.empty(); }

    std::u16string Folded; // the text without blanks at its ends, case-folded
    // The text without any blanks and case-folded when it starts as a number, else empty.
    std::u16string FreqFolded;
    int32_t FreqHz = 0; // 0: the text is no frequency
};

class QtTreeView : public TreeView {
public:
    // The view works on tree, which it does not own; tree's items are made by the view.
    explicit QtTreeView(QTreeWidget* tree);
    ~QtTreeView() override;
    QtTreeView(const QtTreeView&) = delete;
    QtTreeView& operator=(const QtTreeView&) = delete;

    TreeNode* AddNode(TreeNode* parent, std::string_view text) override;
    void DeleteNode(TreeNode* node) override;
    void SetNodeText(TreeNode* node, std::string_view text) override;
    void SetNodePicture(TreeNode* node, TreePicture picture) override;
    // Fills the columns after the name: "145.5MHz" or "144MHz-146MHz", the modulation, and
    // the step (none for a folder's blank step).
    void SetNodeDetails(TreeNode* node, const FreqEntry& entry) override;
    void SortChildren(TreeNode* node) override;
    TreeNode* TopNode() const override;
    void SelectNode(TreeNode* node) override;
    void TakeFocus() override;

    // The handle of an item of this view's tree (null for null or a foreign item).
    static TreeNode* NodeOf(QTreeWidgetItem* item);
    static QTreeWidgetItem* ItemOf(TreeNode* node);

    QTreeWidget* Tree() const { return Widget; }
    // The items the view has made and not yet deleted.
    int ItemCount() const { return Items; }
    // Opens item and every folder below it, or closes them all, walking the items itself:
    // Qt's expandAll lays the tree out in one recursion per level, which a tree of 50,000
    // levels overflows. Opened from the top down, each folder is laid out one level at a time.
    // A folder the user closes closes every folder below it too: opening it again then lays
    // out one level, where Qt would lay out every open level below it in one recursion each.
    void ExpandAll(QTreeWidgetItem* item);
    void CollapseAll(QTreeWidgetItem* item);
    // Has Qt lay the tree out once, at its next event, rather than at each change until then:
    // many items to come or go, or folders to open, would each cost a partial layout.
    void DeferLayout();
    const QIcon& Picture(TreePicture picture) const { return Pictures[picture]; }
    // Whether a goes before b among the children of parent (null: the top level).
    bool Before(const QTreeWidgetItem* parent, const QtTreeNode& a, const QtTreeNode& b) const;

    // Shows only the items that match text and the folders above them, opened so the matches
    // are in sight, and highlights the matches; an empty text shows every item again with the
    // folders open as they were before the first filter. Only the view changes: no entry, no
    // order, no selection. Gives the number of matches.
    //
    // On a large tree the work is bounded by what can be seen: folders are opened breadth
    // first while the rows they show stay within FilterShownRows and the items they hold
    // within FilterSyncedItems; a folder beyond that is shown closed, and its items are
    // filtered when it is opened. While the filter is on, an item added to the tree follows it
    // (shown when it matches, else hidden), and an item selected is kept in sight.
    int ApplyFilter(const QString& text);
    // Reads the items' texts for the next filter now, rather than on its first key (the find
    // box calls it as it takes the focus). Nothing to do when the tree is unchanged since.
    void PrepareFilter() { IndexItems(); }
    bool Filtering() const { return FilterOn; }
    const QFont& FoundFont() const { return BoldFont; }
    bool IsFound(uint32_t pass) const { return FilterOn && pass == Pass; }

private:
    friend class QtTreeNode;
    // The find box's texts of an item changed, or items came or went.
    void ItemsChanged() { ++Generation; }
    // When item's name or range puts it out of its siblings' order: a fresh item (its
    // details not yet set) moves to its place at once; for another, its parent is marked for
    // the next SortChildren. Only its neighbours are compared.
    void KeepInPlace(QtTreeNode& item);
    // Makes item a child of up (null: the top level) at its sorted place, by binary search.
    void InsertSorted(QTreeWidgetItem* up, QtTreeNode* item);
    // What a pass reads of each item, side by side in tree order (parents first): reading
    // 100,000 items scattered over the heap cost the pass more than the matching.
    struct FilterRow {
        QtTreeNode* Item;
        int Parent; // row, -1 at the top
        int32_t MinHz;
        int32_t MaxHz;
        uint32_t NameAt, NameSize, FreqAt, FreqSize; // in FilterText
    };
    using FolderQueue = std::deque<QtTreeNode*>;
    // Makes the rows again when the items changed since they were made.
    void IndexItems();
    void IndexBelow(QTreeWidgetItem* parent, int parentRow);
    // Marks what matches in this pass; gives the number of matches.
    int MatchItems();
    struct Budget {
        int Rows;
        int Items;
    };
    // Opens or closes the folders of queue as the budget allows, breadth first.
    void ShowFolders(FolderQueue& queue, Budget& budget);
    // Sets each child of folder shown or hidden as this pass found; the shown folders among
    // them go to queue (null: they are closed, to be filtered when opened).
    void SyncChildren(QtTreeNode& folder, FolderQueue* queue);
    void SetShown(QtTreeNode& item, bool shown);
    void SetOpen(QtTreeNode& folder, bool open);
    // The user (or anyone) opened a folder whose items this pass has not filtered.
    void FolderOpened(QTreeWidgetItem* item);
    // A new item, its details set: shown when it matches, else hidden.
    void FollowFilter(QtTreeNode& item);
    // Shows item and opens the folders above it.
    void Reveal(QtTreeNode& item);
    void Restore(QtTreeNode& item);
    void ClearFilter();

    QTreeWidget* Widget;
    QCollator Collator;
    QIcon Pictures[3];
    QMetaObject::Connection OpenWatch;
    QMetaObject::Connection CloseWatch;
    bool Closing = false;     // CollapseAll runs
    bool TopUnsorted = false; // as QtTreeNode::Unsorted, for the top level
    int Items = 0;
    bool FilterOn = false;
    bool Syncing = false; // the filter itself opens folders
    uint32_t Pass = 0;    // counts the filter's passes
    TreeFilter Active{QString()};
    std::vector<FilterRow> FilterRows;
    std::u16string FilterText;
    std::vector<int> ShownKids; // of each row, in a pass
    uint64_t Generation = 0;    // counts ItemsChanged
    uint64_t IndexedGeneration = ~uint64_t{0};
    QFont BoldFont;
};

// How far a filter's pass opens folders at once (see ApplyFilter).
constexpr int FilterShownRows = 1000;
constexpr int FilterSyncedItems = 5000;

// The three 16 x 16 pictures of the tree: a wave (range), an antenna mast (single frequency),
// a dotted frame with "!" (search results).
QIcon DrawTreePicture(TreePicture picture);
