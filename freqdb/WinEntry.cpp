#include "WinEntry.h"

#include <algorithm>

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
    // Each node is made at its sorted place: sorting the folder at each entry added made a
    // folder of n entries cost n sorts of up to n.
    if (FreqEntry::Add(child))
        if (WinEntry* w = AsWin(child)) w->ShowNodes();
    return child && child->GetParent() == this ? 1 : 0;
}

WinEntry* WinEntry::FindByNode(FreqEntry* first, const TreeNode* node) {
    if (!node || !first) return nullptr;
    const FreqEntry* top = first->GetParent();
    for (FreqEntry* e = first; e; e = NextInTree(e, top))
        if (WinEntry* w = AsWin(e); w && w->Node == node) return w;
    return nullptr;
}

// A node is made only under its parent's node: where one cannot be made, the subtree below
// gets none either and is passed over.
void WinEntry::ShowNodes() {
    for (FreqEntry* e = this; e;) {
        WinEntry* w = AsWin(e);
        if (w && !w->Node) w->MakeNode();
        e = w && w->Node ? NextInTree(e, this) : NextPastChildren(e, this);
    }
}

void WinEntry::MakeNode() {
    TreeNode* parentNode = NodeOf(Parent);
    TreeView* view = parentNode ? parentNode->View() : nullptr;
    if (!view) return;
    Node = view->AddNode(parentNode, Name);
    if (!Node) return;
    view->SetNodePicture(Node, PictureOf(*this));
    view->SetNodeDetails(Node, *this);
}

// The subtree's nodes lie under the highest ones: deleting those takes them all.
void WinEntry::HideNodes() {
    for (FreqEntry* e = this; e;) {
        WinEntry* w = AsWin(e);
        if (!w || !w->Node) {
            e = w ? NextInTree(e, this) : NextPastChildren(e, this);
            continue;
        }
        w->ForgetChildNodes();
        if (TreeView* view = w->View()) view->DeleteNode(w->Node);
        w->Node = nullptr;
        e = NextPastChildren(e, this);
    }
}

void WinEntry::ForgetChildNodes() {
    for (FreqEntry* e = NextInTree(this, this); e;) {
        WinEntry* w = AsWin(e);
        if (w) w->Node = nullptr;
        e = w ? NextInTree(e, this) : NextPastChildren(e, this);
    }
}

void WinEntry::SelectNode() {
    if (TreeView* view = View()) view->SelectNode(Node);
}

void WinEntry::SetPicture(TreePicture picture) {
    if (TreeView* view = View()) view->SetNodePicture(Node, picture);
}

int32_t MiddleOf(const FreqEntry& holder) {
    return static_cast<int32_t>(holder.GetMinFreq() +
                                (int64_t{holder.GetMaxFreq()} - holder.GetMinFreq()) / 2);
}

// Each look-up is one probe of the holder's child index: at most one more than its children.
int32_t FreeNewEntryFreq(const FreqEntry& holder, int32_t stepHz) {
    const int64_t low = holder.GetMinFreq(), high = holder.GetMaxFreq();
    const int64_t middle = MiddleOf(holder);
    const int64_t step = std::max<int64_t>(stepHz, 1);
    for (int64_t f = middle; f <= high; f += step)
        if (!holder.HoldsSingle(static_cast<int32_t>(f))) return static_cast<int32_t>(f);
    for (int64_t f = middle - step; f >= low; f -= step)
        if (!holder.HoldsSingle(static_cast<int32_t>(f))) return static_cast<int32_t>(f);
    return 0;
}

FreqEntry* AddNewEntry(FreqEntry* at, std::string_view name) {
    if (!at) return nullptr;
    FreqEntry* holder = at->IsSingle() ? at->GetParent() : at;
    if (!holder || !NodeOf(holder)) return nullptr;
    const int32_t freq = FreeNewEntryFreq(*holder, at->GetStep());
    if (freq == 0) return nullptr;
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
