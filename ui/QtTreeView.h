// The frequency database's tree-view interface over a QTreeWidget (the tree of the Freqs page).
#pragma once

#include "TreeView.h"

#include <QCollator>
#include <QIcon>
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

private:
    friend class QtTreeView;
    QtTreeView* Owner;
    TreePicture Pic = PictureRange;
    int32_t MinHz = 0; // the entry's range, which orders the hits of a search
    int32_t MaxHz = 0;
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

private:
    QTreeWidget* Widget;
    QCollator Collator;
    QIcon Pictures[3];
};

// The three 16 x 16 pictures of the tree: a wave (range), an antenna mast (single frequency),
// a dotted frame with "!" (search results).
QIcon DrawTreePicture(TreePicture picture);
