#include "ChildIndex.h"

#include "FreqEntry.h"

namespace {
constexpr std::size_t FirstBucketCount = 64;
// Fibonacci hashing: spreads neighbouring channel frequencies over the buckets.
constexpr uint64_t HashFactor = 0x9E3779B97F4A7C15ull;
} // namespace

ChildIndex::ChildIndex(const FreqEntry& owner) : Owner(owner) {
    BucketCount = FirstBucketCount;
    Buckets = std::make_unique<FreqEntry*[]>(BucketCount);
    for (FreqEntry* c = owner.GetFirstChild(); c; c = c->GetNext()) {
        if (c->IsSingle()) Insert(c);
        Last = c;
    }
}

std::size_t ChildIndex::Slot(int32_t freq) const {
    uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(freq)) * HashFactor;
    return static_cast<std::size_t>(h >> 32) & (BucketCount - 1);
}

void ChildIndex::Grow() {
    std::size_t oldCount = BucketCount;
    std::unique_ptr<FreqEntry*[]> old = std::move(Buckets);
    BucketCount *= 2;
    Buckets = std::make_unique<FreqEntry*[]>(BucketCount);
    for (std::size_t i = 0; i < oldCount; ++i) {
        for (FreqEntry* e = old[i]; e;) {
            FreqEntry* next = e->IndexNext;
            std::size_t s = Slot(e->MinFreq);
            e->IndexNext = Buckets[s];
            Buckets[s] = e;
            e = next;
        }
    }
}

void ChildIndex::Insert(FreqEntry* child) {
    if (Count >= BucketCount) Grow();
    std::size_t s = Slot(child->MinFreq);
    child->IndexNext = Buckets[s];
    Buckets[s] = child;
    ++Count;
}

void ChildIndex::Remove(FreqEntry* child) {
    for (FreqEntry** link = &Buckets[Slot(child->MinFreq)]; *link; link = &(*link)->IndexNext) {
        if (*link == child) {
            *link = child->IndexNext;
            child->IndexNext = nullptr;
            --Count;
            return;
        }
    }
}

FreqEntry* ChildIndex::Find(int32_t freq, const FreqEntry* except) const {
    FreqEntry* found = nullptr;
    for (FreqEntry* e = Buckets[Slot(freq)]; e; e = e->IndexNext) {
        if (e == except || e->MinFreq != freq) continue;
        if (found) {
            // Two equal single frequencies (Copy can make them): the earlier sibling wins.
            for (FreqEntry* c = Owner.GetFirstChild(); c; c = c->GetNext())
                if (c != except && c->IsSingle() && c->MinFreq == freq) return c;
        }
        found = e;
    }
    return found;
}
