#include "ChildIndex.h"

#include "FreqEntry.h"

namespace {
constexpr std::size_t FirstCapacity = 64;
constexpr int FirstShift = 64 - 6;
// Kept below three quarters full, so that probe runs stay short.
constexpr std::size_t LoadNumerator = 3;
constexpr std::size_t LoadDenominator = 4;
// Fibonacci hashing: spreads neighbouring channel frequencies over the slots.
constexpr uint64_t HashFactor = 0x9E3779B97F4A7C15ull;
} // namespace

ChildIndex::ChildIndex(const FreqEntry& owner) : Owner(owner) {
    for (FreqEntry* c = owner.GetFirstChild(); c; c = c->GetNext()) {
        if (c->IsSingle()) Insert(c);
        Last = c;
    }
}

std::size_t ChildIndex::Home(int32_t freq) const {
    return static_cast<std::size_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(freq)) * HashFactor) >> Shift);
}

void ChildIndex::Place(int32_t freq, FreqEntry* entry) {
    std::size_t s = Home(freq);
    while (Slots[s].Entry)
        s = Following(s);
    Slots[s] = {freq, entry};
}

void ChildIndex::Grow() {
    std::unique_ptr<Slot[]> old = std::move(Slots);
    std::size_t oldCapacity = Capacity;
    Capacity = Capacity ? Capacity * 2 : FirstCapacity;
    Shift = Capacity == FirstCapacity ? FirstShift : Shift - 1;
    Slots = std::make_unique<Slot[]>(Capacity);
    for (std::size_t i = 0; i < oldCapacity; ++i)
        if (old[i].Entry) Place(old[i].Freq, old[i].Entry);
}

void ChildIndex::Hash(FreqEntry* entry) {
    if ((Count + 1) * LoadDenominator > Capacity * LoadNumerator) Grow();
    Place(entry->MinFreq, entry);
    ++Count;
}

void ChildIndex::HashRising() {
    for (FreqEntry* e : Rising)
        Hash(e);
    Rising.clear();
    Rising.shrink_to_fit();
}

void ChildIndex::Insert(FreqEntry* child) {
    if (child->MinFreq > Highest) {
        Highest = child->MinFreq;
        Rising.push_back(child);
    } else {
        Hash(child);
    }
}

void ChildIndex::Remove(FreqEntry* child) {
    HashRising();
    if (!Count) return;
    std::size_t s = Home(child->MinFreq);
    while (Slots[s].Entry && Slots[s].Entry != child)
        s = Following(s);
    if (!Slots[s].Entry) return;
    --Count;
    // Close the gap: move back every later entry of the run whose home does not lie
    // (cyclically) after the gap, so that no look-up stops early at it.
    std::size_t gap = s;
    for (std::size_t next = Following(gap); Slots[next].Entry; next = Following(next)) {
        std::size_t home = Home(Slots[next].Freq);
        bool homeAfterGap =
            gap <= next ? (home > gap && home <= next) : (home > gap || home <= next);
        if (homeAfterGap) continue;
        Slots[gap] = Slots[next];
        gap = next;
    }
    Slots[gap] = {0, nullptr};
}

FreqEntry* ChildIndex::Find(int32_t freq, const FreqEntry* except) {
    if (freq > Highest) return nullptr;
    HashRising();
    FreqEntry* found = nullptr;
    for (std::size_t s = Home(freq); Count && Slots[s].Entry; s = Following(s)) {
        if (Slots[s].Freq != freq || Slots[s].Entry == except) continue;
        if (found) {
            // Two equal single frequencies (Copy can make them): the earlier sibling wins.
            for (FreqEntry* c = Owner.GetFirstChild(); c; c = c->GetNext())
                if (c != except && c->IsSingle() && c->MinFreq == freq) return c;
        }
        found = Slots[s].Entry;
    }
    return found;
}
