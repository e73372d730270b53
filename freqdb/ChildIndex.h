// An exact index of one entry's children: the single frequencies by frequency and the last
// child. It turns the sibling walks of Add and Set into constant-time look-ups for long child
// lists; the entry keeps it in step on every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FreqEntry;

// Child lists up to this length are walked; a longer one gets an index.
constexpr int ChildIndexThreshold = 16;

class ChildIndex {
public:
    // Indexes the current children of owner.
    explicit ChildIndex(const FreqEntry& owner);

    // child has just become a single frequency of the owner (or changed its frequency).
    void Insert(FreqEntry* child);
    // child, a single frequency of the owner, is about to leave or to change its frequency.
    void Remove(FreqEntry* child);
    // The first child in sibling order that is the single frequency freq, other than except.
    FreqEntry* Find(int32_t freq, const FreqEntry* except);

    FreqEntry* Last = nullptr;

private:
    // Open addressing with linear probing: a look-up reads neighbouring slots only. An empty
    // slot has no entry.
    struct Slot {
        int32_t Freq;
        FreqEntry* Entry;
    };

    std::size_t Home(int32_t freq) const;
    std::size_t Following(std::size_t slot) const { return (slot + 1) & (Capacity - 1); }
    void Hash(FreqEntry* entry);
    void Place(int32_t freq, FreqEntry* entry);
    void Grow();
    void HashRising();

    const FreqEntry& Owner;
    // Lists mostly grow in rising frequency (sorted files, a search sweeping upwards). Such
    // children wait here, unhashed: a frequency above all others needs no look-up, and the
    // list stays cheap once it no longer fits the caches. Any other question hashes them.
    std::vector<FreqEntry*> Rising;
    int64_t Highest = INT64_MIN; // no single frequency of the owner lies above it
    std::unique_ptr<Slot[]> Slots;
    std::size_t Capacity = 0; // 0 or a power of two
    int Shift = 0;            // 64 - log2(Capacity)
    std::size_t Count = 0;    // entries in the slots
};
