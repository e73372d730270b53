// A frequency entry that is also shown as a node of a tree view, and keeps that node in step
// with every change: a node exactly when its parent has one, showing the name and the
// details (frequency, modulation, step), with the picture of a single frequency or of a range.
#pragma once

#include "FreqEntry.h"
#include "TreeView.h"

class WinEntry : public FreqEntry {
public:
    WinEntry() = default;
    WinEntry(const WinEntry& other) : FreqEntry(other) {}
    // A blank entry with this name and a node of its own, made under the view's top node (at
    // the top level when the view is empty) and selected. The root of the tree is made so.
    WinEntry(std::string_view name, TreeView& view);
    ~WinEntry() override;

    std::unique_ptr<FreqEntry> New() const override;
    // The FreqEntry work, then (even after a refusal) the node shows the current name,
    // details and picture and takes its sorted place among its siblings.
    int Set(std::string_view name, int32_t minFreq, int32_t maxFreq, int32_t step,
            int32_t flags) override;
    // Deletes the nodes of the entry and of its subtree, then detaches.
    void Unlink() override;
    // The FreqEntry work, then nodes for the child and its subtree, each made at its sorted
    // place (no sort of the folder). 1 exactly when the child is now a child of this entry.
    int Add(FreqEntry* child) override;

    TreeNode* GetNode() const { return Node; }
    // The entry shown by node among first, the siblings after it and all their descendants.
    static WinEntry* FindByNode(FreqEntry* first, const TreeNode* node);
    // Makes the missing nodes of the entry (when its parent has one) and of its subtree.
    void ShowNodes();
    // Deletes the nodes of the entry and of its subtree.
    void HideNodes();
    // Has the node's view select it.
    void SelectNode();
    // Gives the node another picture until the next Set (the search folder's picture).
    void SetPicture(TreePicture picture);

private:
    // Forgets the handles of the subtree's nodes, which their view deletes with ours.
    void ForgetChildNodes();
    // Makes this entry's own node, when its parent has one.
    void MakeNode();
    TreeView* View() const { return Node ? Node->View() : nullptr; }

    TreeNode* Node = nullptr;
};

// The picture an entry's node shows.
TreePicture PictureOf(const FreqEntry& entry);

// Makes a single frequency named name in the middle of the range at (or that holds at, when at
// is a single frequency), with at's step and flags, and has the view select it and take the
// focus. A frequency taken there is never replaced: the entry goes to the nearest free one a
// whole number of steps above the middle, else below it. Nothing happens when that range
// shows no node or has no free step. Returns the new entry, or null.
FreqEntry* AddNewEntry(FreqEntry* at, std::string_view name);
// The middle of holder's range, where a new entry goes when it is free.
int32_t MiddleOf(const FreqEntry& holder);
// The frequency AddNewEntry gives a new entry in holder with step stepHz, or 0 when none is
// free.
int32_t FreeNewEntryFreq(const FreqEntry& holder, int32_t stepHz);
