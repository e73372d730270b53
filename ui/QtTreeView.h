// The frequency database's tree-view interface over a QTreeWidget (the tree of the Freqs page).
#pragma once

#include "TreeView.h"

#include <QCollator>
#include <QIcon>
#include <QTreeWidgetItem>

class QTreeWidget;

class QtTreeView;

// A tree item that is also the database's node handle.
class QtTreeNode : public QTreeWidgetItem, public TreeNode {
public:
    explicit QtTreeNode(QtTreeView* view) : Owner(view) {}
    TreeView* View() const override;
    // Children are ordered by text as the user's language sorts it.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QtTreeView* Owner;
};

class QtTreeView : public TreeView {
public:
    // The view works on tree, which it does not own; tree's items are made by the view.
    explicit QtTreeView(QTreeWidget* tree);

    TreeNode* AddNode(TreeNode* parent, std::string_view text) override;
    void DeleteNode(TreeNode* node) override;
    void SetNodeText(TreeNode* node, std::string_view text) override;
    void SetNodePicture(TreeNode* node, TreePicture picture) override;
    void SortChildren(TreeNode* node) override;
    TreeNode* TopNode() const override;
    void SelectNode(TreeNode* node) override;
    void TakeFocus() override;

    // The handle of an item of this view's tree (null for null or a foreign item).
    static TreeNode* NodeOf(QTreeWidgetItem* item);
    static QTreeWidgetItem* ItemOf(TreeNode* node);

    QTreeWidget* Tree() const { return Widget; }
    bool Less(const QString& a, const QString& b) const { return Collator.compare(a, b) < 0; }
    const QIcon& Picture(TreePicture picture) const { return Pictures[picture]; }

private:
    QTreeWidget* Widget;
    QCollator Collator;
    QIcon Pictures[3];
};

// The three 16 x 16 pictures of the tree: a wave (range), an antenna mast (single frequency),
// a dotted frame with "!" (search results).
QIcon DrawTreePicture(TreePicture picture);
