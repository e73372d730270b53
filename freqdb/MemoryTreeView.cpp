#include "MemoryTreeView.h"

#include <algorithm>

namespace {
using NodeList = std::vector<std::unique_ptr<MemoryTreeView::Node>>;

bool ByText(const std::unique_ptr<MemoryTreeView::Node>& a,
            const std::unique_ptr<MemoryTreeView::Node>& b) {
    return a->Text() < b->Text();
}

void AddOutline(const NodeList& nodes, int depth, std::string& out) {
    for (const auto& n : nodes) {
        out.append(2 * depth, ' ');
        out += n->Text() + " #" + std::to_string(n->Picture()) + "\n";
        AddOutline(n->Children(), depth + 1, out);
    }
}
} // namespace

const MemoryTreeView::Node* MemoryTreeView::Find(const TreeNode* node) const {
    return Live.count(node) ? static_cast<const Node*>(node) : nullptr;
}

MemoryTreeView::Node* MemoryTreeView::Check(TreeNode* node, const char* operation) {
    if (node && Live.count(node)) return static_cast<Node*>(node);
    Misuse.push_back(std::string(operation) + (node ? " of a dead node" : " of a null node"));
    return nullptr;
}

NodeList& MemoryTreeView::SiblingsOf(Node* node) {
    return node->Up ? node->Up->Kids : Top;
}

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
    list.insert(std::upper_bound(list.begin(), list.end(), node, ByText), std::move(node));
    Live.insert(made);
    return made;
}

void MemoryTreeView::Forget(Node* node) {
    for (auto& k : node->Kids)
        Forget(k.get());
    if (Selection == node) Selection = nullptr;
    Live.erase(node);
    Deleted.insert(node->Number);
}

void MemoryTreeView::DeleteNode(TreeNode* handle) {
    Node* node = Check(handle, "DeleteNode");
    if (!node) return;
    Forget(node);
    NodeList& list = SiblingsOf(node);
    list.erase(
        std::find_if(list.begin(), list.end(), [node](const auto& n) { return n.get() == node; }));
}

void MemoryTreeView::SetNodeText(TreeNode* handle, std::string_view text) {
    if (Node* node = Check(handle, "SetNodeText")) node->Label = std::string(text);
}

void MemoryTreeView::SetNodePicture(TreeNode* handle, TreePicture picture) {
    if (Node* node = Check(handle, "SetNodePicture")) node->Pic = picture;
}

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
    AddOutline(Top, 0, out);
    return out;
}
