/*
 * Keeps a tree of nodes in memory, where each list of children owns its nodes and a set of live
 * addresses tells which handles are valid. Operations given a handle look it up in that set before
 * following it, and a bad one is recorded and leaves the tree unchanged. Deleting first takes the
 * whole subtree out of the records and then frees it. Walks over whole subtrees use an explicit
 * list instead of recursion, so depth does not strain the stack.
 */
#include "MemoryTreeView.h"

#include <algorithm>

namespace {
using NodeList = std::vector<std::unique_ptr<MemoryTreeView::Node>>;

bool ByText(const std::unique_ptr<MemoryTreeView::Node>& a,
            const std::unique_ptr<MemoryTreeView::Node>& b) {
    return a->Text() < b->Text();
}

} // namespace

// The nodes below are taken out first, so that no destructor recurses.
MemoryTreeView::Node::~Node() {
    NodeList pending = std::move(Kids);
    while (!pending.empty()) {
        std::unique_ptr<Node> last = std::move(pending.back());
        pending.pop_back();
        for (auto& k : last->Kids)
            pending.push_back(std::move(k));
        // The moved pointers are still there as nulls; without this, the destructor of last would
        // follow one.
        last->Kids.clear();
    }
}

const MemoryTreeView::Node* MemoryTreeView::Find(const TreeNode* node) const {
    return Live.count(node) ? static_cast<const Node*>(node) : nullptr;
}

// Compares the address before any cast or access, so a handle to freed memory is never read.
MemoryTreeView::Node* MemoryTreeView::Check(TreeNode* node, const char* operation) {
    if (node && Live.count(node)) return static_cast<Node*>(node);
    Misuse.push_back(std::string(operation) + (node ? " of a dead node" : " of a null node"));
    return nullptr;
}

NodeList& MemoryTreeView::SiblingsOf(Node* node) {
    return node->Up ? node->Up->Kids : Top;
}

// A null parent means the top level and is no misuse; a dead one is.
TreeNode* MemoryTreeView::AddNode(TreeNode* parent, std::string_view text) {
    Node* up = nullptr;
    if (parent && !(up = Check(parent, "AddNode"))) return nullptr;
    auto node = std::make_unique<Node>();
    node->Owner = this;
    node->Up = up;
    node->Number = ++LastSerial;
    node->Label = std::string(text);
    Node* made = node.get();
    NodeList& list = up ? up->Kids : Top;
    // Equal texts keep the order they were added in. The search needs a sorted list, and node is
    // still intact during it, since std::move alone moves nothing.
    list.insert(std::upper_bound(list.begin(), list.end(), node, ByText), std::move(node));
    Live.insert(made);
    return made;
}

// Frees nothing. It must run while the subtree still exists, because it reads the children and
// serial numbers.
void MemoryTreeView::Forget(Node* node) {
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        for (auto& k : n->Kids)
            pending.push_back(k.get());
        if (Selection == n) Selection = nullptr;
        Live.erase(n);
        Deleted.insert(n->Number);
    }
}

void MemoryTreeView::DeleteNode(TreeNode* handle) {
    Node* node = Check(handle, "DeleteNode");
    if (!node) return;
    Forget(node);
    NodeList& list = SiblingsOf(node);
    list.erase(
        std::find_if(list.begin(), list.end(), [node](const auto& n) { return n.get() == node; }));
}

// The node keeps its place; SortChildren on its parent restores the order.
void MemoryTreeView::SetNodeText(TreeNode* handle, std::string_view text) {
    if (Node* node = Check(handle, "SetNodeText")) node->Label = std::string(text);
}

void MemoryTreeView::SetNodePicture(TreeNode* handle, TreePicture picture) {
    if (Node* node = Check(handle, "SetNodePicture")) node->Pic = picture;
}

// Sorts one level only, the top one for null; equal texts stay in their order.
void MemoryTreeView::SortChildren(TreeNode* handle) {
    NodeList* list = &Top;
    if (handle) {
        Node* node = Check(handle, "SortChildren");
        if (!node) return;
        list = &node->Kids;
    }
    if (!std::is_sorted(list->begin(), list->end(), ByText))
        std::stable_sort(list->begin(), list->end(), ByText);
}

TreeNode* MemoryTreeView::TopNode() const {
    return Top.empty() ? nullptr : Top.front().get();
}

void MemoryTreeView::SelectNode(TreeNode* handle) {
    if (Node* node = Check(handle, "SelectNode")) Selection = node;
}

std::string MemoryTreeView::Outline() const {
    std::string out;
    // Each node with its depth, the next one to write last.
    std::vector<std::pair<const Node*, std::size_t>> pending;
    // Pushed in reverse so that the first node is popped first. Its children then go on top and
    // are written before its next sibling.
    for (auto n = Top.rbegin(); n != Top.rend(); ++n)
        pending.push_back({n->get(), 0});
    while (!pending.empty()) {
        auto [n, depth] = pending.back();
        pending.pop_back();
        out.append(2 * depth, ' ');
        out += n->Text() + " #" + std::to_string(n->Picture()) + "\n";
        for (auto k = n->Kids.rbegin(); k != n->Kids.rend(); ++k)
            pending.push_back({k->get(), depth + 1});
    }
    return out;
}
