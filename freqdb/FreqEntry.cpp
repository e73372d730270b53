#include "FreqEntry.h"

#include "ChildIndex.h"
#include "FreqText.h"

#include <algorithm>

std::string CutName(std::string_view name) {
    return std::string(name.substr(0, Utf8CutLength(name, MaxNameBytes)));
}

FreqEntry::FreqEntry() = default;

FreqEntry::FreqEntry(const FreqEntry& other) {
    Copy(other);
}

FreqEntry::~FreqEntry() {
    FreeChildren();
    FreqEntry::Unlink();
    EntryDestroyHook::Notify(this);
}

FreqEntry* FreqEntry::Copy(const FreqEntry& other) {
    Store(other.Name, other.MinFreq, other.MaxFreq, other.Step, other.Flags);
    return this;
}

std::unique_ptr<FreqEntry> FreqEntry::New() const {
    return std::make_unique<FreqEntry>();
}

void FreqEntry::Store(std::string_view name, int32_t minFreq, int32_t maxFreq, int32_t step,
                      int32_t flags) {
    // The parent's index is keyed by frequency: take the entry out while the key changes.
    ChildIndex* index = Parent ? Parent->Index.get() : nullptr;
    if (index && IsSingle()) index->Remove(this);
    if (name.data() != Name.data()) Name = CutName(name);
    Flags = flags;
    Step = step;
    MinFreq = minFreq;
    MaxFreq = maxFreq;
    if (index && IsSingle()) index->Insert(this);
}

int FreqEntry::Set(std::string_view name, int32_t minFreq, int32_t maxFreq, int32_t step,
                   int32_t flags) {
    if (step < MinEntryStep) step = Parent ? Parent->Step : MinEntryStep;
    if (step > MaxEntryStep) step = Parent ? Parent->Step : MaxEntryStep;
    minFreq = std::max(minFreq, Parent ? Parent->MinFreq : MinEntryFreq);
    maxFreq = std::min(maxFreq, Parent ? Parent->MaxFreq : MaxEntryFreq);
    if (minFreq > maxFreq) return 0;
    for (const FreqEntry* c = Child; c; c = c->Next) {
        minFreq = std::min(minFreq, c->MinFreq);
        maxFreq = std::max(maxFreq, c->MaxFreq);
    }
    // A single frequency with children could not be saved: the file reader drops them.
    if (Child && minFreq == maxFreq) return 0;
    // Two equal single frequencies under one parent would lose one at the next read.
    if (minFreq == maxFreq && Parent && Parent->FindSingle(minFreq, this)) return 0;
    Store(name, minFreq, maxFreq, step, flags);
    return 1;
}

void FreqEntry::Unlink() {
    if (Parent && Parent->Index) {
        if (Parent->Index->Last == this) Parent->Index->Last = Prev;
        if (IsSingle()) Parent->Index->Remove(this);
    }
    if (Prev)
        Prev->Next = Next;
    else if (Parent)
        Parent->Child = Next;
    if (Next) Next->Prev = Prev;
    Parent = nullptr;
    Next = nullptr;
    Prev = nullptr;
}

bool FreqEntry::Takes(const FreqEntry& child) const {
    if (IsSingle()) return false;
    if (child.MinFreq > child.MaxFreq) return false;
    if (child.MinFreq < MinFreq || child.MinFreq > MaxFreq) return false;
    if (child.MaxFreq < MinFreq || child.MaxFreq > MaxFreq) return false;
    if (&child == this) return false;
    // Only an entry with children can be an ancestor: adding one without (a copy, a line just
    // read) needs no walk up what may be a very deep tree.
    if (child.Child)
        for (const FreqEntry* p = Parent; p; p = p->Parent)
            if (p == &child) return false;
    return true;
}

FreqEntry* FreqEntry::FindSingle(int32_t freq, const FreqEntry* except) const {
    if (Index) return Index->Find(freq, except);
    for (FreqEntry* c = Child; c; c = c->Next)
        if (c != except && c->IsSingle() && c->MinFreq == freq) return c;
    return nullptr;
}

int FreqEntry::Add(FreqEntry* child) {
    if (!child || !Takes(*child)) return 0;
    child->Unlink();
    if (!Index) {
        int count = 0;
        for (const FreqEntry* c = Child; c; c = c->Next)
            ++count;
        if (count >= ChildIndexThreshold) Index = std::make_unique<ChildIndex>(*this);
    }
    if (FreqEntry* same = child->IsSingle() ? FindSingle(child->MinFreq, nullptr) : nullptr) {
        Replace(same, child);
    } else {
        Append(child);
    }
    return 1;
}

void FreqEntry::Replace(FreqEntry* old, FreqEntry* child) {
    child->Prev = old->Prev;
    child->Next = old->Next;
    child->Parent = this;
    if (old->Prev)
        old->Prev->Next = child;
    else
        Child = child;
    if (old->Next) old->Next->Prev = child;
    if (Index) {
        Index->Remove(old);
        Index->Insert(child);
        if (Index->Last == old) Index->Last = child;
    }
    old->Prev = nullptr;
    old->Next = nullptr;
    old->Parent = nullptr;
    delete old;
}

void FreqEntry::Append(FreqEntry* child) {
    FreqEntry* last = nullptr;
    if (Index) {
        last = Index->Last;
    } else {
        for (last = Child; last && last->Next; last = last->Next) {
        }
    }
    child->Prev = last;
    child->Next = nullptr;
    child->Parent = this;
    if (last)
        last->Next = child;
    else
        Child = child;
    if (Index) {
        Index->Last = child;
        if (child->IsSingle()) Index->Insert(child);
    }
}

int FreqEntry::Adopt(std::unique_ptr<FreqEntry> child) {
    if (!Add(child.get())) return 0;
    child.release();
    return 1;
}

FreqEntry* FreqEntry::GetChild(int index) const {
    if (index < 0) return nullptr;
    FreqEntry* c = Child;
    for (; c && index > 0; --index)
        c = c->Next;
    return c;
}

FreqEntry* FreqEntry::Sibling(FreqEntry* start, int count) {
    for (; start && count > 0; --count)
        start = start->Next;
    for (; start && count < 0; ++count)
        start = start->Prev;
    return start;
}

// Deleting an entry with children would recurse once per level, so only entries without are
// deleted, from the bottom up. Each child is unlinked first: a subclass lets go at once of what
// it holds for the whole subtree (a WinEntry's nodes). Each child's subtree goes first to last.
void FreqEntry::FreeChildren() {
    Index.reset();
    while (FreqEntry* top = Child) {
        top->Unlink();
        for (FreqEntry* e = top; e;) {
            if (e->Child) {
                e = e->Child;
                continue;
            }
            FreqEntry* up = e->Parent;
            delete e; // unlinks itself, moving its parent's Child on
            e = up;
        }
    }
}

void FreqEntry::FlattenInto(FreqEntry& list) const {
    for (const FreqEntry* e = this; e;) {
        if (!e->IsSingle()) {
            e = NextInTree(e, this);
            continue;
        }
        std::unique_ptr<FreqEntry> copy = New();
        copy->Copy(*e);
        list.Adopt(std::move(copy));
        e = NextPastChildren(e, this);
    }
}

std::unique_ptr<FreqEntry> FreqEntry::Flatten(std::unique_ptr<FreqEntry> list) const {
    if (!list) list = New();
    FlattenInto(*list);
    return list;
}

std::size_t FreqEntry::CountBelow() const {
    std::size_t count = 0;
    for (const FreqEntry* e = NextInTree(this, this); e; e = NextInTree(e, this))
        ++count;
    return count;
}

void FreqEntry::CopyChildren(const FreqEntry& from) {
    // Copies made under the tree being copied would be copied again, without end.
    for (const FreqEntry* p = this; p; p = p->Parent)
        if (p == &from) return;
    // into is where the copy of e goes: the copy of e's parent.
    FreqEntry* into = this;
    for (const FreqEntry* e = from.Child; e;) {
        std::unique_ptr<FreqEntry> copy = New();
        copy->Copy(*e);
        FreqEntry* made = copy.get();
        if (into->Adopt(std::move(copy)) && e->Child) {
            into = made;
            e = e->Child;
            continue;
        }
        while (e != &from && !e->Next) {
            e = e->Parent;
            into = into->Parent;
        }
        e = e == &from ? nullptr : e->Next;
    }
}

FreqEntry* FreqEntry::NextInTree(const FreqEntry* e, const FreqEntry* top) {
    return e->Child ? e->Child : NextPastChildren(e, top);
}

FreqEntry* FreqEntry::NextPastChildren(const FreqEntry* e, const FreqEntry* top) {
    for (; e && e != top; e = e->Parent)
        if (e->Next) return e->Next;
    return nullptr;
}

int32_t* FreqEntry::MakeLevels() {
    if (!Levels) {
        Levels = std::make_unique<int32_t[]>(LevelCount);
        std::fill_n(Levels.get(), LevelCount, NoLevelSample);
    }
    return Levels.get();
}

EntryDestroyHook::EntryDestroyHook(Function onDestroy) : OnDestroy(std::move(onDestroy)) {
    NextHook = FirstHook;
    if (NextHook) NextHook->PrevHook = this;
    FirstHook = this;
}

EntryDestroyHook::~EntryDestroyHook() {
    if (PrevHook)
        PrevHook->NextHook = NextHook;
    else
        FirstHook = NextHook;
    if (NextHook) NextHook->PrevHook = PrevHook;
}

void EntryDestroyHook::Notify(const FreqEntry* entry) {
    for (EntryDestroyHook* h = FirstHook; h;) {
        EntryDestroyHook* next = h->NextHook; // a hook may end itself from its function
        if (h->OnDestroy) h->OnDestroy(entry);
        h = next;
    }
}
