// An exact index of one entry's children: the single frequencies by frequency (chained through
// their IndexNext links) and the last child. It turns the sibling walks of Add and Set into
// constant-time look-ups for long child lists; the entry keeps it in step on every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
    FreqEntry* Find(int32_t freq, const FreqEntry* except) const;

    FreqEntry* Last = nullptr;

private:
    std::size_t Slot(int32_t freq) const;
    void Grow();

    const FreqEntry& Owner;
    std::unique_ptr<FreqEntry*[]> Buckets;
    std::size_t BucketCount = 0;
    std::size_t Count = 0;
};
