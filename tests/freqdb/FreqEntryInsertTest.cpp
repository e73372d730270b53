// Placing entries: Insert before a given sibling (where an undone removal puts an entry back),
// SwapChildren (a whole tree replaced at once), and where a new entry goes in a folder.
#include "CaseName.h"
#include "ChildIndex.h"
#include "EntryTestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

struct InsertCase {
    const char* What;
    const char* Child;    // a child of Band, or the name of a new loose entry
    int32_t Lower, Upper; // the new entry's range
    const char* Into;     // "Band", or its child "B"
    const char* Before;   // a child of Band, "Other" (a child of another folder), or null
    int Result;
    std::vector<std::string> Want; // Band's children afterwards
};
void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.What;
}

class Insert : public ::testing::TestWithParam<InsertCase> {};

// Band 144..146 MHz holds the single frequencies A, B and C; Other holds O.
TEST_P(Insert, PlacesBeforeTheSiblingOrRefuses) {
    const InsertCase& c = GetParam();
    FreqEntry root;
    FreqEntry* band = AddChild(root, "Band", 144 * MHz, 146 * MHz);
    std::map<std::string, FreqEntry*> by{{"Band", band}};
    by["A"] = AddChild(*band, "A", 144500000, 144500000);
    by["B"] = AddChild(*band, "B", 145 * MHz, 145 * MHz);
    by["C"] = AddChild(*band, "C", 145500000, 145500000);
    FreqEntry* other = AddChild(root, "Other", 100 * MHz, 200 * MHz);
    by["Other"] = AddChild(*other, "O", 150 * MHz, 150 * MHz);
    std::unique_ptr<FreqEntry> loose;
    FreqEntry* child = by.count(c.Child) ? by[c.Child] : nullptr;
    if (!child) {
        loose = MakeEntry(c.Child, c.Lower, c.Upper);
        child = loose.get();
    }
    FreqEntry* const wasParent = child->GetParent();
    FreqEntry* before = c.Before ? by.at(c.Before) : nullptr;

    EXPECT_EQ(by.at(c.Into)->Insert(child, before), c.Result);
    if (c.Result && loose) loose.release(); // the tree owns it now
    EXPECT_THAT(ChildNames(*band), ElementsAreArray(c.Want));
    if (!c.Result) {
        EXPECT_EQ(child->GetParent(), wasParent) << "left where it was";
    }
    // The links both ways agree with the order.
    for (FreqEntry* e = band->GetFirstChild(); e; e = e->GetNext()) {
        EXPECT_EQ(e->GetParent(), band);
        if (e->GetNext()) {
            EXPECT_EQ(e->GetNext()->GetPrev(), e);
        }
    }
    EXPECT_THAT(ChildNames(*other), ElementsAre("O"));
}

INSTANTIATE_TEST_SUITE_P(
    FreqEntry, Insert,
    ::testing::Values(
        InsertCase{
            "before the first", "X", 144250000, 144250000, "Band", "A", 1, {"X", "A", "B", "C"}},
        InsertCase{
            "before the last", "X", 145250000, 145250000, "Band", "C", 1, {"A", "B", "X", "C"}},
        InsertCase{"no before is the end",
                   "X",
                   144 * MHz,
                   145 * MHz,
                   "Band",
                   nullptr,
                   1,
                   {"A", "B", "C", "X"}},
        InsertCase{"a child moved within its list", "C", 0, 0, "Band", "A", 1, {"C", "A", "B"}},
        InsertCase{"a before under another folder",
                   "X",
                   145250000,
                   145250000,
                   "Band",
                   "Other",
                   0,
                   {"A", "B", "C"}},
        InsertCase{"before itself", "B", 0, 0, "Band", "B", 0, {"A", "B", "C"}},
        InsertCase{"an equal single frequency is not replaced",
                   "X",
                   145 * MHz,
                   145 * MHz,
                   "Band",
                   "C",
                   0,
                   {"A", "B", "C"}},
        InsertCase{"an equal single frequency at the end",
                   "X",
                   145 * MHz,
                   145 * MHz,
                   "Band",
                   nullptr,
                   0,
                   {"A", "B", "C"}},
        InsertCase{"outside the range", "X", 150 * MHz, 150 * MHz, "Band", "A", 0, {"A", "B", "C"}},
        InsertCase{"an inverted range", "X", 145500000, 145 * MHz, "Band", "A", 0, {"A", "B", "C"}},
        InsertCase{
            "into a single frequency", "X", 145 * MHz, 145 * MHz, "B", nullptr, 0, {"A", "B", "C"}},
        InsertCase{"a folder under itself", "Band", 0, 0, "Band", "A", 0, {"A", "B", "C"}}),
    NamedBy<&InsertCase::What>{});

// More children than ChildIndexThreshold: the index must learn of an inserted single frequency.
TEST(FreqEntryInsert, KeepsTheIndexOfALongChildListExact) {
    FreqEntry band;
    band.Store("Band", 144 * MHz, 146 * MHz, 12500, 0);
    constexpr int Count = 3 * ChildIndexThreshold;
    for (int i = 0; i < Count; ++i)
        AddChild(band, Numbered("C", i), 144 * MHz + i * 12500, 144 * MHz + i * 12500);
    FreqEntry* tenth = band.GetChild(10);
    auto made = MakeEntry("New", 145500000, 145500000);
    FreqEntry* inserted = made.get();
    ASSERT_EQ(band.Insert(made.release(), tenth), 1);
    EXPECT_EQ(band.GetChild(10), inserted);
    EXPECT_EQ(band.SingleAt(145500000), inserted);
    EXPECT_EQ(band.Insert(MakeEntry("Same", 145500000, 145500000).get(), tenth), 0);
    // The last child is still known: a new one goes after it.
    FreqEntry* last = AddChild(band, "Last", 145750000, 145750000);
    EXPECT_EQ(band.GetChild(Count + 1), last);
    inserted->Unlink();
    delete inserted;
    EXPECT_EQ(band.SingleAt(145500000), nullptr);
    EXPECT_EQ(band.GetChild(10), tenth);
}

// A holder with a long indexed list and one with a short list change children.
TEST(FreqEntrySwapChildren, MovesTheChildrenAndRebuildsTheirIndexes) {
    FreqEntry many, few;
    many.Store("Many", MinEntryFreq, MaxEntryFreq, 12500, 0);
    few.Store("Few", MinEntryFreq, MaxEntryFreq, 25 * kHz, 1);
    constexpr int Count = 4 * ChildIndexThreshold;
    for (int i = 0; i < Count; ++i)
        AddChild(many, Numbered("M", i), 144 * MHz + i * 12500, 144 * MHz + i * 12500);
    FreqEntry* band = AddChild(few, "Band", 430 * MHz, 440 * MHz);
    AddChild(*band, "Inside", 435 * MHz, 435 * MHz);
    AddChild(few, "F", 118 * MHz, 118 * MHz);

    many.SwapChildren(few);
    EXPECT_EQ(many.GetName(), "Many") << "the values stay";
    EXPECT_EQ(few.GetFlags(), 1);
    EXPECT_THAT(ChildNames(many), ElementsAre("Band", "F"));
    ASSERT_EQ(ChildNames(few).size(), std::size_t{Count});
    for (FreqEntry* c = many.GetFirstChild(); c; c = c->GetNext())
        EXPECT_EQ(c->GetParent(), &many);
    for (FreqEntry* c = few.GetFirstChild(); c; c = c->GetNext())
        EXPECT_EQ(c->GetParent(), &few);
    EXPECT_EQ(band->GetFirstChild()->GetParent(), band) << "grandchildren keep their parent";

    // Each side's look-ups see its own children only.
    const int32_t last = 144 * MHz + (Count - 1) * 12500;
    EXPECT_EQ(few.SingleAt(last), few.GetChild(Count - 1));
    EXPECT_EQ(few.SingleAt(144 * MHz), few.GetFirstChild());
    EXPECT_EQ(many.SingleAt(last), nullptr);
    EXPECT_EQ(many.SingleAt(118 * MHz), many.GetChild(1));
    EXPECT_EQ(few.SingleAt(118 * MHz), nullptr);
    // Adds go where the index says: an equal single replaced in its place, else at the end.
    AddChild(few, "Replaced", 144 * MHz + 12500, 144 * MHz + 12500);
    EXPECT_EQ(few.GetChild(1)->GetName(), "Replaced");
    AddChild(few, "After", 150 * MHz, 150 * MHz);
    EXPECT_EQ(few.GetChild(Count)->GetName(), "After");
    EXPECT_EQ(few.SingleAt(150 * MHz), few.GetChild(Count));

    many.SwapChildren(few); // and back
    EXPECT_EQ(many.SingleAt(last), many.GetChild(Count - 1));
    EXPECT_EQ(few.SingleAt(118 * MHz), few.GetChild(1));
}

struct MiddleCase {
    const char* What;
    int32_t Lower, Upper;
    int32_t Want;
};

TEST(FreqEntry, MiddleOfIsHalfWayRoundedDown) {
    for (MiddleCase c : {MiddleCase{"a band", 144 * MHz, 146 * MHz, 145 * MHz},
                         MiddleCase{"an odd width", 145 * MHz, 145 * MHz + 25, 145 * MHz + 12},
                         MiddleCase{"a single frequency", 145 * MHz, 145 * MHz, 145 * MHz},
                         MiddleCase{"the whole range, past 32 bits when added", MinEntryFreq,
                                    MaxEntryFreq, 1000050000}}) {
        auto e = MakeEntry("E", c.Lower, c.Upper);
        EXPECT_EQ(MiddleOf(*e), c.Want) << c.What;
    }
}

TEST(FreqEntry, FreeNewEntryFreqTakesTheMiddleWhenFree) {
    FreqEntry band;
    band.Store("2m", 144 * MHz, 146 * MHz, 12500, 0);
    AddChild(band, "R0", 145600000, 145600000);
    EXPECT_EQ(FreeNewEntryFreq(band, 12500), 145 * MHz);
    AddChild(band, "Middle", 145 * MHz, 145 * MHz);
    EXPECT_EQ(FreeNewEntryFreq(band, 12500), 145 * MHz + 12500) << "a step above it";
    EXPECT_EQ(FreeNewEntryFreq(band, 0), 145 * MHz + 1) << "no step counts as 1 Hz";
}

// The steps above the middle first, then those below it; a folder without a free step gives
// 0 and keeps what it has.
TEST(FreqEntry, FreeNewEntryFreqTakesTheNextFreeStepAndNeverReplaces) {
    FreqEntry narrow;
    narrow.Store("Narrow", 145 * MHz, 145025000, 12500, 1);
    std::vector<int32_t> got;
    for (int i = 0; i < 3; ++i) {
        const int32_t f = FreeNewEntryFreq(narrow, 12500);
        ASSERT_NE(f, 0) << i;
        got.push_back(f);
        ASSERT_NE(AddChild(narrow, Numbered("New ", i), f, f), nullptr);
    }
    EXPECT_THAT(got, ElementsAre(145012500, 145025000, 145 * MHz));
    EXPECT_EQ(FreeNewEntryFreq(narrow, 12500), 0);
    EXPECT_THAT(ChildNames(narrow), ElementsAre("New 0", "New 1", "New 2"));
}

// From a frequency of the caller's (the receiver's), by the same rule; none outside the range.
TEST(FreqEntry, FreeNewEntryFreqFromAFrequencyStaysInTheRange) {
    FreqEntry band;
    band.Store("2m", 144 * MHz, 146 * MHz, 12500, 0);
    AddChild(band, "Calling", 145500000, 145500000);
    AddChild(band, "Top", 146 * MHz, 146 * MHz);
    const struct {
        int32_t From;
        int32_t Want;
    } cases[] = {
        {145487500, 145487500},         // free: taken as it is
        {145500000, 145512500},         // taken: the next step above
        {146 * MHz, 146 * MHz - 12500}, // taken at the top edge: the step below
        {144 * MHz, 144 * MHz},         // the lower edge
        {143987500, 0},                 // outside the range
        {146012500, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FreeNewEntryFreq(band, 12500, c.From), c.Want) << c.From;
}

} // namespace
