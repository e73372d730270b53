// A tree view held in plain memory, for tests: it keeps the nodes the database makes, with
// their texts and pictures, children sorted by text (byte order), the selection and the focus.
// Handles it never made, or has already deleted, are refused and recorded in Misuse.
// Each node also has a serial number that is never given again, so a test can tell a node
// that was deleted from a new one the allocator placed at the same address.
#pragma once

#include "TreeView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class MemoryTreeView : public TreeView {
public:
    class Node final : public TreeNode {
    public:
        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        ~Node();
        TreeView* View() const override { return Owner; }
        const std::string& Text() const { return Label; }
        TreePicture Picture() const { return Pic; }
        Node* Parent() const { return Up; }
        std::uint64_t Serial() const { return Number; }
        const std::vector<std::unique_ptr<Node>>& Children() const { return Kids; }

    private:
        friend class MemoryTreeView;
        MemoryTreeView* Owner = nullptr;
        Node* Up = nullptr;
        std::uint64_t Number = 0;
        std::string Label;
        TreePicture Pic = PictureRange;
        std::vector<std::unique_ptr<Node>> Kids;
    };

    MemoryTreeView() = default;
    MemoryTreeView(const MemoryTreeView&) = delete;
    MemoryTreeView& operator=(const MemoryTreeView&) = delete;

    TreeNode* AddNode(TreeNode* parent, std::string_view text) override;
    void DeleteNode(TreeNode* node) override;
    void SetNodeText(TreeNode* node, std::string_view text) override;
    void SetNodePicture(TreeNode* node, TreePicture picture) override;
    void SortChildren(TreeNode* node) override;
    TreeNode* TopNode() const override;
    void SelectNode(TreeNode* node) override;
    void TakeFocus() override { ++FocusCount; }

    const std::vector<std::unique_ptr<Node>>& TopLevel() const { return Top; }
    // The live node behind a handle, or null for one this view does not hold.
    const Node* Find(const TreeNode* node) const;
    const Node* Selected() const { return Selection; }
    std::size_t NodeCount() const { return Live.size(); }
    // Whether the node with this serial number was made by this view and then deleted.
    bool WasDeleted(std::uint64_t serial) const { return Deleted.count(serial) != 0; }
    // One line per node in display order: two blanks per level, the text, " #" and the
    // picture; e.g. "All Frequencies #0\n  Airband #0\n".
    std::string Outline() const;

    int FocusCount = 0;
    std::vector<std::string> Misuse;

private:
    Node* Check(TreeNode* node, const char* operation);
    std::vector<std::unique_ptr<Node>>& SiblingsOf(Node* node);
    void Forget(Node* node);

    std::vector<std::unique_ptr<Node>> Top;
    std::unordered_set<const TreeNode*> Live; // handles are compared, never followed, here
    std::unordered_set<std::uint64_t> Deleted;
    std::uint64_t LastSerial = 0;
    Node* Selection = nullptr;
};
