#include "WinEntry.h"

namespace {
WinEntry* AsWin(FreqEntry* entry) {
    return dynamic_cast<WinEntry*>(entry);
}
TreeNode* NodeOf(FreqEntry* entry) {
    WinEntry* w = AsWin(entry);
    return w ? w->GetNode() : nullptr;
}
} // namespace

TreePicture PictureOf(const FreqEntry& entry) {
    return entry.IsSingle() ? PictureSingle : PictureRange;
}

WinEntry::WinEntry(std::string_view name, TreeView& view) {
    Store(name, MinFreq, MaxFreq, Step, Flags);
    Node = view.AddNode(view.TopNode(), Name);
    if (!Node) return;
    view.SetNodePicture(Node, PictureRange);
    view.SetNodeDetails(Node, *this);
    view.SelectNode(Node);
}

WinEntry::~WinEntry() {
    // Our node goes first and takes the subtree's nodes with it; the children then go
    // without nodes of their own to delete.
    HideNodes();
    FreeChildren();
    FreqEntry::Unlink();
}

std::unique_ptr<FreqEntry> WinEntry::New() const {
    return std::make_unique<WinEntry>();
}

int WinEntry::Set(std::string_view name, int32_t minFreq, int32_t maxFreq, int32_t step,
                  int32_t flags) {
    int result = FreqEntry::Set(name, minFreq, maxFreq, step, flags);
    if (TreeView* view = View()) {
        view->SetNodeText(Node, Name);
        view->SetNodePicture(Node, PictureOf(*this));
        view->SetNodeDetails(Node, *this);
        if (TreeNode* parentNode = NodeOf(Parent)) view->SortChildren(parentNode);
    }
    return result;
}

void WinEntry::Unlink() {
    HideNodes();
    FreqEntry::Unlink();
}

int WinEntry::Add(FreqEntry* child) {
    if (FreqEntry::Add(child)) {
        if (WinEntry* w = AsWin(child)) w->ShowNodes();
        if (TreeView* view = View()) view->SortChildren(Node);
    }
    return child && child->GetParent() == this ? 1 : 0;
}

WinEntry* WinEntry::FindByNode(FreqEntry* first, const TreeNode* node) {
    if (!node) return nullptr;
    for (FreqEntry* e = first; e; e = e->GetNext()) {
        WinEntry* w = AsWin(e);
        if (w && w->Node == node) return w;
        if (WinEntry* found = FindByNode(e->GetFirstChild(), node)) return found;
    }
    return nullptr;
}

void WinEntry::ShowNodes() {
    TreeNode* parentNode = NodeOf(Parent);
    if (!Node && parentNode) {
        if (TreeView* view = parentNode->View()) {
            Node = view->AddNode(parentNode, Name);
            if (Node) {
                view->SetNodePicture(Node, PictureOf(*this));
                view->SetNodeDetails(Node, *this);
            }
        }
    }
    for (FreqEntry* c = GetFirstChild(); c; c = c->GetNext())
        if (WinEntry* w = AsWin(c)) w->ShowNodes();
}

void WinEntry::HideNodes() {
    if (!Node) {
        for (FreqEntry* c = GetFirstChild(); c; c = c->GetNext())
            if (WinEntry* w = AsWin(c)) w->HideNodes();
        return;
    }
    // The subtree's nodes lie under ours: one deletion takes them all.
    ForgetChildNodes();
    if (TreeView* view = View()) view->DeleteNode(Node);
    Node = nullptr;
}

void WinEntry::ForgetChildNodes() {
    for (FreqEntry* c = GetFirstChild(); c; c = c->GetNext()) {
        if (WinEntry* w = AsWin(c)) {
            w->ForgetChildNodes();
            w->Node = nullptr;
        }
    }
}

void WinEntry::SelectNode() {
    if (TreeView* view = View()) view->SelectNode(Node);
}

void WinEntry::SetPicture(TreePicture picture) {
    if (TreeView* view = View()) view->SetNodePicture(Node, picture);
}

FreqEntry* AddNewEntry(FreqEntry* at, std::string_view name) {
    if (!at) return nullptr;
    FreqEntry* holder = at->IsSingle() ? at->GetParent() : at;
    if (!holder || !NodeOf(holder)) return nullptr;
    int64_t span = int64_t{holder->GetMaxFreq()} - holder->GetMinFreq();
    auto freq = static_cast<int32_t>(holder->GetMinFreq() + span / 2);
    std::unique_ptr<FreqEntry> entry = at->New();
    entry->Set(name, freq, freq, at->GetStep(), at->GetFlags());
    FreqEntry* made = entry.get();
    if (!holder->Adopt(std::move(entry))) return nullptr;
    if (TreeNode* node = NodeOf(made)) {
        if (TreeView* view = node->View()) {
            view->SelectNode(node);
            view->TakeFocus();
        }
    }
    return made;
}
