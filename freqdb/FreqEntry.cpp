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

void FreqEntry::PrepareIndex() {
    if (Index) return;
    int count = 0;
    for (const FreqEntry* c = Child; c; c = c->Next)
        ++count;
    if (count >= ChildIndexThreshold) Index = std::make_unique<ChildIndex>(*this);
}

int FreqEntry::Add(FreqEntry* child) {
    if (!child || !Takes(*child)) return 0;
    child->Unlink();
    PrepareIndex();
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

int FreqEntry::Insert(FreqEntry* child, FreqEntry* before) {
    if (!before) {
        if (!child || !Takes(*child)) return 0;
        if (child->IsSingle() && FindSingle(child->MinFreq, child)) return 0;
        return Add(child);
    }
    if (before->Parent != this || before == child || !child || !Takes(*child)) return 0;
    if (child->IsSingle() && FindSingle(child->MinFreq, child)) return 0;
    child->Unlink();
    PrepareIndex();
    child->Parent = this;
    child->Next = before;
    child->Prev = before->Prev;
    if (before->Prev)
        before->Prev->Next = child;
    else
        Child = child;
    before->Prev = child;
    if (Index && child->IsSingle()) Index->Insert(child);
    return 1;
}

void FreqEntry::SwapChildren(FreqEntry& other) {
    // An index knows its owner: each side gets one of its own.
    Index.reset();
    other.Index.reset();
    std::swap(Child, other.Child);
    for (FreqEntry* c = Child; c; c = c->Next)
        c->Parent = this;
    for (FreqEntry* c = other.Child; c; c = c->Next)
        c->Parent = &other;
    PrepareIndex();
    other.PrepareIndex();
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

int32_t MiddleOf(const FreqEntry& holder) {
    return static_cast<int32_t>(holder.GetMinFreq() +
                                (int64_t{holder.GetMaxFreq()} - holder.GetMinFreq()) / 2);
}

// Each look-up is one probe of the holder's child index: at most one more than its children.
int32_t FreeNewEntryFreq(const FreqEntry& holder, int32_t stepHz) {
    return FreeNewEntryFreq(holder, stepHz, MiddleOf(holder));
}

int32_t FreeNewEntryFreq(const FreqEntry& holder, int32_t stepHz, int32_t fromHz) {
    const int64_t low = holder.GetMinFreq(), high = holder.GetMaxFreq();
    const int64_t from = fromHz;
    if (from < low || from > high) return 0;
    const int64_t step = std::max<int64_t>(stepHz, 1);
    for (int64_t f = from; f <= high; f += step)
        if (!holder.HoldsSingle(static_cast<int32_t>(f))) return static_cast<int32_t>(f);
    for (int64_t f = from - step; f >= low; f -= step)
        if (!holder.HoldsSingle(static_cast<int32_t>(f))) return static_cast<int32_t>(f);
    return 0;
}
