// The tree-view control that WinEntry mirrors its entries into. The database reaches the
// control only through this interface: the program implements it over a QTreeWidget, the
// tests over a plain in-memory tree (MemoryTreeView.h).
#pragma once

#include <string_view>

class FreqEntry;
class TreeView;

// The picture a node shows, an index into the view's picture list.
enum TreePicture : int {
    PictureRange = 0,  // a wave: a frequency range (and the root)
    PictureSingle = 1, // an antenna mast: a single frequency
    PictureSearch = 2, // a dotted frame: the folder that collects search hits
};

// A node of a view. The handle is opaque to the database: it only passes it back to the view
// it came from. Nodes belong to their view; an entry only holds a handle to its own node.
// An implementation derives its node type from this class (for Qt: an item class that is both
// a QTreeWidgetItem and a TreeNode).
class TreeNode {
public:
    // The view the node belongs to, or null once the view has let go of it.
    virtual TreeView* View() const = 0;

protected:
    ~TreeNode() = default;
};

class TreeView {
public:
    virtual ~TreeView() = default;

    // Makes a node with this text under parent, or at the top level when parent is null,
    // and returns it. Its picture starts as PictureRange. The view keeps each node's
    // children sorted by text, so the new node appears at its sorted place, found without
    // sorting the siblings. Under a node with PictureSearch (the search hits) a view may sort
    // by frequency instead; the new node then moves to its place at its first
    // SetNodeDetails.
    virtual TreeNode* AddNode(TreeNode* parent, std::string_view text) = 0;
    // Deletes the node together with any nodes still under it; the handles die with them.
    virtual void DeleteNode(TreeNode* node) = 0;
    virtual void SetNodeText(TreeNode* node, std::string_view text) = 0;
    // Sets both the picture and the selected picture.
    virtual void SetNodePicture(TreeNode* node, TreePicture picture) = 0;
    // Shows the entry's frequency or range, modulation and step beside the node's text;
    // called whenever the node is made and whenever its entry is set. A view that shows
    // names only ignores it.
    virtual void SetNodeDetails(TreeNode*, const FreqEntry&) {}
    // Sorts the node's children in the order AddNode tells; null sorts the top level. Called
    // after every Set of an entry (its name or range may have moved its node), so it must be
    // cheap when nothing is out of place; a control that keeps its children sorted by itself
    // need do no more.
    virtual void SortChildren(TreeNode* node) = 0;
    // The first visible node, or null when the view is empty.
    virtual TreeNode* TopNode() const = 0;
    virtual void SelectNode(TreeNode* node) = 0;
    // Gives the view the keyboard focus.
    virtual void TakeFocus() = 0;
};
