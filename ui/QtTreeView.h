// The frequency database's tree-view interface over a QTreeWidget (the tree of the Freqs page).
#pragma once

#include "TreeView.h"

#include <QCollator>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>

#include <cstdint>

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
    QString NameFolded;          // the Name column, case-folded
    QString FreqText;            // the Frequency column
    bool Found = false;          // matches the find box's text
    bool Hidden = false;         // hidden by the find box (no one else hides items)
    bool ShownByFilter = false;  // matches, or holds a match
    bool OpenedByFilter = false; // holds a match, so it is opened
    bool ExpandedBefore = false; // open before the find box hid anything
};

// What the find box looks for: a part of a name (any case), and a frequency. A number without
// a unit is MHz, as on the Tune page ("145.5" is 145.5 MHz). An entry matches when its name
// contains the text, when its Frequency column contains it ("145.5" finds "145.5MHz" and
// "145.5125MHz"), or when its frequency or range holds the frequency ("145.5" finds
// "145.2MHz-145.8MHz").
struct TreeFilter {
    explicit TreeFilter(const QString& text);
    // nameFolded: the name case-folded.
    bool Matches(const QString& nameFolded, const QString& freqText, int32_t minHz,
                 int32_t maxHz) const;
    bool IsEmpty() const { return Text.isEmpty(); }

    QString Text;
    QString Folded;     // Text case-folded, as the names it is looked for in
    QString FreqText;   // the text without blanks when it starts as a number, else empty
    int32_t FreqHz = 0; // 0: the text is no frequency
};

class QtTreeView : public TreeView {
public:
    // The view works on tree, which it does not own; tree's items are made by the view.
    explicit QtTreeView(QTreeWidget* tree);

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
    const QIcon& Picture(TreePicture picture) const { return Pictures[picture]; }
    // Whether a goes before b among the children of parent (null: the top level).
    bool Before(const QTreeWidgetItem* parent, const QtTreeNode& a, const QtTreeNode& b) const;

    // Shows only the items that match text and the folders above them, opened so the matches
    // are in sight, and highlights the matches; an empty text shows every item again with the
    // folders open as they were before the first filter. Only the view changes: no entry, no
    // order, no selection. Gives the number of matches.
    int ApplyFilter(const QString& text);
    bool Filtering() const { return FilterOn; }
    const QFont& FoundFont() const { return BoldFont; }

private:
    // Marks the matches below item; true when item or anything below it matches.
    bool FilterBelow(QTreeWidgetItem* item, const TreeFilter& filter, int* found);
    void ClearFilter();

    QTreeWidget* Widget;
    QCollator Collator;
    QIcon Pictures[3];
    bool FilterOn = false;
    QFont BoldFont;
};

// The three 16 x 16 pictures of the tree: a wave (range), an antenna mast (single frequency),
// a dotted frame with "!" (search results).
QIcon DrawTreePicture(TreePicture picture);
