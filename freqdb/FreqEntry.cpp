#include "FreqEntry.h"

#include "ChildIndex.h"

#include <algorithm>

namespace {
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// A UTF-8 character has at most this many bytes after its first.
constexpr std::size_t MaxContinuationBytes = 3;
} // namespace

std::string CutName(std::string_view name) {
    if (name.size() <= MaxNameBytes) return std::string(name);
    std::size_t end = MaxNameBytes;
    while (end > 0 && MaxNameBytes - end < MaxContinuationBytes && IsContinuationByte(name[end]))
        --end;
    // A longer run of continuation bytes is no character: cut it as bytes, not to nothing.
    if (IsContinuationByte(name[end])) end = MaxNameBytes;
    return std::string(name.substr(0, end));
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
    for (const FreqEntry* p = this; p; p = p->Parent)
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

void FreqEntry::FreeChildren() {
    Index.reset();
    while (Child)
        delete Child; // each child unlinks itself, moving Child on
}

void FreqEntry::FlattenInto(FreqEntry& list) const {
    if (IsSingle()) {
        std::unique_ptr<FreqEntry> copy = New();
        copy->Copy(*this);
        list.Adopt(std::move(copy));
        return;
    }
    for (const FreqEntry* c = Child; c; c = c->Next)
        c->FlattenInto(list);
}

std::unique_ptr<FreqEntry> FreqEntry::Flatten(std::unique_ptr<FreqEntry> list) const {
    if (!list) list = New();
    FlattenInto(*list);
    return list;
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
