// The frequency database: a tree of named single frequencies and frequency ranges, each with
// the receiver settings (mode, switches, step) that go with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Every entry's range and step lie within these, whatever the receiver itself allows.
constexpr int32_t MinEntryFreq = 100000;
constexpr int32_t MaxEntryFreq = 2000000000;
constexpr int32_t MinEntryStep = 50;
constexpr int32_t MaxEntryStep = 100000;
// A blank entry's step: half the way from the smallest step to 100 kHz, not 50 kHz.
constexpr int32_t BlankEntryStep = (100000 - MinEntryStep) / 2;
// Longest name in bytes; longer names are cut at a UTF-8 character boundary.
constexpr std::size_t MaxNameBytes = 189;
// Samples of a channel's level history, and the value of a turn without a sample.
constexpr int LevelCount = 1000;
constexpr int32_t NoLevelSample = -1;

// The name cut to at most MaxNameBytes, never inside a UTF-8 character.
std::string CutName(std::string_view name);

class ChildIndex;

class FreqEntry {
public:
    FreqEntry();
    // A detached blank entry with the values of other (as Copy).
    FreqEntry(const FreqEntry& other);
    FreqEntry& operator=(const FreqEntry&) = delete;
    // Destroys the children first to last, then unlinks the entry.
    virtual ~FreqEntry();

    // Takes name, range, step and flags of other without any check; returns this entry.
    virtual FreqEntry* Copy(const FreqEntry& other);
    // A new blank entry of the same class, without links.
    virtual std::unique_ptr<FreqEntry> New() const;
    // Validated assignment: clamps the step and the range to the parent (or to the entry
    // limits), widens the range over the children. Returns 0 and changes nothing when the
    // range comes out empty, when it would make an entry with children a single frequency,
    // or a single frequency equal to another one under the same parent; else 1.
    virtual int Set(std::string_view name, int32_t minFreq, int32_t maxFreq, int32_t step,
                    int32_t flags);
    // Detaches the entry from its parent and siblings; it keeps its children.
    virtual void Unlink();
    // Inserts child as the last child, or in the place of an equal single frequency, which is
    // destroyed. Refuses (0) a child under a single frequency, with an inverted range, outside
    // this range, or that is this entry or one of its ancestors. On success (1) this entry
    // owns child, which is first detached from wherever it was.
    virtual int Add(FreqEntry* child);

    // Add of an entry the caller owns: on success the tree takes it, else it is destroyed.
    int Adopt(std::unique_ptr<FreqEntry> child);
    // Inserts child before the child before (last when null), where an undone removal puts
    // it back. Refuses (0) what Add refuses, a before that is no child of this entry, and a
    // single frequency this entry already holds: nothing is replaced.
    int Insert(FreqEntry* child, FreqEntry* before);
    // Stores the values as given (name cut to MaxNameBytes), without the checks of Set.
    void Store(std::string_view name, int32_t minFreq, int32_t maxFreq, int32_t step,
               int32_t flags);

    // The child at index counted from 0, or null.
    FreqEntry* GetChild(int index) const;
    // The entry count steps after start along the siblings (before it for a negative count).
    static FreqEntry* Sibling(FreqEntry* start, int count);
    void FreeChildren();
    // Copies of the single frequencies of the subtree, in tree order, added to list (a later
    // copy of an equal frequency replaces the earlier one in its place). A null list is made
    // with New. Returns the list.
    std::unique_ptr<FreqEntry> Flatten(std::unique_ptr<FreqEntry> list = nullptr) const;
    void FlattenInto(FreqEntry& list) const;
    // How many entries lie below this one, at any depth.
    std::size_t CountBelow() const;
    // Adds copies of the entries below from (values as Copy, each made by this entry's New)
    // under this entry, in the same shape; a copy that Add refuses is left out with its
    // subtree. Nothing is copied into from itself or below it.
    void CopyChildren(const FreqEntry& from);

    // Tree order without recursion, so that no walk depends on the depth of a tree: the entry
    // after e (its first child, else the next sibling of e or of its nearest ancestor that
    // has one), never climbing to top or above it (null top: the whole tree); null at the end.
    static FreqEntry* NextInTree(const FreqEntry* e, const FreqEntry* top);
    // The same, passing over e's children.
    static FreqEntry* NextPastChildren(const FreqEntry* e, const FreqEntry* top);

    const std::string& GetName() const { return Name; }
    int32_t GetMinFreq() const { return MinFreq; }
    int32_t GetMaxFreq() const { return MaxFreq; }
    int32_t GetStep() const { return Step; }
    int32_t GetFlags() const { return Flags; }
    FreqEntry* GetParent() const { return Parent; }
    FreqEntry* GetFirstChild() const { return Child; }
    FreqEntry* GetNext() const { return Next; }
    FreqEntry* GetPrev() const { return Prev; }
    bool IsSingle() const { return MinFreq == MaxFreq; }
    // One of the children is the single frequency freq.
    bool HoldsSingle(int32_t freq) const { return FindSingle(freq, nullptr) != nullptr; }
    // The child that is the single frequency freq, or null.
    FreqEntry* SingleAt(int32_t freq) const { return FindSingle(freq, nullptr); }
    // Whether Add would take child (leaving aside an equal single frequency it replaces).
    bool Takes(const FreqEntry& child) const;
    // This entry's children become other's and other's this entry's; the values stay.
    void SwapChildren(FreqEntry& other);

    // The level history, null until MakeLevels; MakeLevels fills a new one with NoLevelSample.
    int32_t* GetLevels() const { return Levels.get(); }
    int32_t* MakeLevels();

    // The busy mark: only ever tested, never waited for (there is one thread).
    void Lock() { Busy = 1; }
    void Unlock() { Busy = 0; }
    uint32_t IsLocked() const { return Busy; }

protected:
    uint32_t Busy = 0;
    FreqEntry* Prev = nullptr;
    FreqEntry* Next = nullptr;
    FreqEntry* Parent = nullptr;
    FreqEntry* Child = nullptr;
    std::string Name;
    int32_t MinFreq = MinEntryFreq;
    int32_t MaxFreq = MaxEntryFreq;
    int32_t Flags = 0;
    int32_t Step = BlankEntryStep;
    std::unique_ptr<int32_t[]> Levels;

private:
    friend class ChildIndex;

    // Makes the index once the child list has grown long enough to need it.
    void PrepareIndex();
    // The first child that is the single frequency freq, other than except; or null.
    FreqEntry* FindSingle(int32_t freq, const FreqEntry* except) const;
    void Replace(FreqEntry* old, FreqEntry* child);
    void Append(FreqEntry* child);

    // Chains the single-frequency children of a long child list by frequency, and knows the
    // last child, so that Add and Set need not walk all siblings. Exact at all times.
    std::unique_ptr<ChildIndex> Index;
};

// Where a new entry goes in holder: the middle of its range (or fromHz) when that is free, else
// the nearest free frequency a whole number of steps stepHz above it, else below it; 0 when
// none is free or fromHz lies outside the range. A frequency taken is never replaced.
int32_t MiddleOf(const FreqEntry& holder);
int32_t FreeNewEntryFreq(const FreqEntry& holder, int32_t stepHz);
int32_t FreeNewEntryFreq(const FreqEntry& holder, int32_t stepHz, int32_t fromHz);
