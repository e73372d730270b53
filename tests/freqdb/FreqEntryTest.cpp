#include "CaseName.h"
#include "EntryTestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// An entry that notes its name in a log as it is destroyed, and makes its kind for children:
// a tree under one notes every entry freed, in the order they go. The name is noted as the
// entry's own destructor begins.
class LoggedEntry : public FreqEntry {
public:
    explicit LoggedEntry(std::vector<std::string>& log) : Log(log) {}
    ~LoggedEntry() override { Log.push_back(Name); }
    std::unique_ptr<FreqEntry> New() const override { return std::make_unique<LoggedEntry>(Log); }

private:
    std::vector<std::string>& Log;
};

TEST(FreqEntry, BlankEntryHasTheDefaultValues) {
    FreqEntry e;
    EXPECT_EQ(e.GetName(), "");
    EXPECT_EQ(e.GetMinFreq(), 100000);
    EXPECT_EQ(e.GetMaxFreq(), 2000000000);
    EXPECT_EQ(e.GetStep(), 49975);
    EXPECT_EQ(e.GetFlags(), 0);
    EXPECT_EQ(e.GetParent(), nullptr);
    EXPECT_EQ(e.GetFirstChild(), nullptr);
    EXPECT_EQ(e.GetLevels(), nullptr);
    EXPECT_EQ(e.IsLocked(), 0u);
}

TEST(FreqEntry, CopyTakesValuesButNotLinksOrLevels) {
    FreqEntry root;
    FreqEntry* original = AddChild(root, "Tower", 118100000, 118100000, 25 * kHz, 0x902);
    original->MakeLevels();
    FreqEntry copy(*original);
    EXPECT_EQ(copy.GetName(), "Tower");
    EXPECT_EQ(copy.GetMinFreq(), 118100000);
    EXPECT_EQ(copy.GetFlags(), 0x902);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_EQ(copy.GetLevels(), nullptr);
    EXPECT_EQ(original->GetLevels()[LevelCount - 1], NoLevelSample);
}

struct SetCase {
    const char* What;
    bool WithParent; // under a parent 144..146 MHz, step 12.5 kHz
    int32_t Lower, Upper, Step;
    int Result;
    int32_t WantLower, WantUpper, WantStep;
};
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.What;
}

class SetClamp : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetClamp, ClampsOrRefuses) {
    const SetCase& c = GetParam();
    FreqEntry parent;
    parent.Store("Parent", 144 * MHz, 146 * MHz, 12500, 0);
    std::unique_ptr<FreqEntry> alone = MakeEntry("Old", 145 * MHz, 145 * MHz);
    FreqEntry* e = c.WithParent ? AddChild(parent, "Old", 145 * MHz, 145 * MHz) : alone.get();
    EXPECT_EQ(e->Set("New", c.Lower, c.Upper, c.Step, 3), c.Result);
    EXPECT_EQ(e->GetName(), c.Result ? "New" : "Old");
    EXPECT_EQ(e->GetMinFreq(), c.WantLower);
    EXPECT_EQ(e->GetMaxFreq(), c.WantUpper);
    EXPECT_EQ(e->GetStep(), c.WantStep);
}

INSTANTIATE_TEST_SUITE_P(
    FreqEntry, SetClamp,
    ::testing::Values(SetCase{"small step alone", false, 145 * MHz, 145 * MHz, 10, 1, 145 * MHz,
                              145 * MHz, 50},
                      SetCase{"big step alone", false, 145 * MHz, 145 * MHz, 200000, 1, 145 * MHz,
                              145 * MHz, 100000},
                      SetCase{"small step takes parent's", true, 145 * MHz, 145 * MHz, 10, 1,
                              145 * MHz, 145 * MHz, 12500},
                      SetCase{"big step takes parent's", true, 145 * MHz, 145 * MHz, 200000, 1,
                              145 * MHz, 145 * MHz, 12500},
                      SetCase{"range below the limits is empty", false, 50000, 80000, 1000, 0,
                              145 * MHz, 145 * MHz, 25 * kHz},
                      SetCase{"range cut to the limits", false, 50000, 2100000000, 1000, 1, 100000,
                              2000000000, 1000},
                      SetCase{"range cut to the parent", true, 140 * MHz, 150 * MHz, 1000, 1,
                              144 * MHz, 146 * MHz, 1000},
                      SetCase{"range outside the parent", true, 150 * MHz, 160 * MHz, 1000, 0,
                              145 * MHz, 145 * MHz, 25 * kHz}),
    NamedBy<&SetCase::What>{});

TEST(FreqEntrySet, WidensOverTheChildren) {
    FreqEntry range;
    range.Store("Range", 100 * MHz, 200 * MHz, 25 * kHz, 0);
    AddChild(range, "Child", 150 * MHz, 150 * MHz);
    EXPECT_EQ(range.Set("Range", 160 * MHz, 170 * MHz, 25 * kHz, 0), 1);
    EXPECT_EQ(range.GetMinFreq(), 150 * MHz);
    EXPECT_EQ(range.GetMaxFreq(), 170 * MHz);
}

TEST(FreqEntrySet, NeverMakesAnEntryWithChildrenASingleFrequency) {
    FreqEntry range;
    range.Store("Range", 100 * MHz, 200 * MHz, 25 * kHz, 0);
    AddChild(range, "Child", 150 * MHz, 150 * MHz);
    EXPECT_EQ(range.Set("Narrow", 150 * MHz, 150 * MHz, 25 * kHz, 0), 0);
    EXPECT_EQ(range.GetName(), "Range");
    EXPECT_EQ(range.GetMinFreq(), 100 * MHz);
    EXPECT_EQ(range.GetMaxFreq(), 200 * MHz);
}

TEST(FreqEntrySet, NeverMakesTwoEqualSingleFrequenciesUnderOneParent) {
    FreqEntry range;
    range.Store("Range", 144 * MHz, 146 * MHz, 25 * kHz, 0);
    AddChild(range, "A", 145 * MHz, 145 * MHz);
    FreqEntry* b = AddChild(range, "B", 145500000, 145500000);
    EXPECT_EQ(b->Set("B", 145 * MHz, 145 * MHz, 25 * kHz, 0), 0);
    EXPECT_EQ(b->GetMinFreq(), 145500000);
    EXPECT_EQ(b->Set("B", 145500000, 145500000, 12500, 1), 1) << "its own frequency is fine";
    EXPECT_EQ(b->Set("B", 145 * MHz, 145 * MHz + 1, 12500, 1), 1) << "a range may cover it";
}

TEST(FreqEntrySet, CutsLongNamesAtACharacterBoundary) {
    FreqEntry e;
    e.Set(std::string(300, 'x'), 145 * MHz, 145 * MHz, 50, 0);
    EXPECT_EQ(e.GetName(), std::string(189, 'x'));
    // 188 single bytes, then a two-byte character that would straddle the limit.
    std::string name = std::string(188, 'a') + "\xc3\xa9" + "zz";
    e.Set(name, 145 * MHz, 145 * MHz, 50, 0);
    EXPECT_EQ(e.GetName(), std::string(188, 'a'));
    // No character is that long: a run of stray continuation bytes is cut as bytes.
    e.Set(std::string(300, '\x80'), 145 * MHz, 145 * MHz, 50, 0);
    EXPECT_EQ(e.GetName(), std::string(189, '\x80'));
}

struct AddRefusal {
    const char* What;
    int32_t Lower, Upper;
};

TEST(FreqEntryAdd, RefusesAndLeavesTheChildWhereItWas) {
    FreqEntry root;
    root.Store("Root", 100 * MHz, 200 * MHz, 25 * kHz, 0);
    FreqEntry* home = AddChild(root, "Home", 100 * MHz, 200 * MHz);
    FreqEntry* target = AddChild(root, "Target", 144 * MHz, 146 * MHz);
    for (AddRefusal c :
         {AddRefusal{"inverted", 145500000, 145 * MHz}, AddRefusal{"below", 143 * MHz, 145 * MHz},
          AddRefusal{"above", 145 * MHz, 147 * MHz}, AddRefusal{"around", 143 * MHz, 147 * MHz}}) {
        FreqEntry* child = AddChild(*home, c.What, 150 * MHz, 150 * MHz);
        child->Store(c.What, c.Lower, c.Upper, 25 * kHz, 0);
        EXPECT_EQ(target->Add(child), 0) << c.What;
        EXPECT_EQ(child->GetParent(), home) << c.What;
    }
    FreqEntry* single = AddChild(root, "Single", 145 * MHz, 145 * MHz);
    FreqEntry* loose = AddChild(*home, "Loose", 145 * MHz, 145 * MHz);
    EXPECT_EQ(single->Add(loose), 0) << "a single frequency takes no children";
    EXPECT_EQ(target->Add(target), 0) << "itself";
    FreqEntry* inner = AddChild(*target, "Inner", 144 * MHz, 145 * MHz);
    EXPECT_EQ(inner->Add(target), 0) << "its own ancestor";
    EXPECT_EQ(target->GetParent(), &root);
    EXPECT_THAT(ChildNames(root), ElementsAre("Home", "Target", "Single"));
}

TEST(FreqEntryAdd, EqualSingleFrequencyReplacesTheOldOneInItsPlace) {
    std::vector<std::string> destroyed;
    LoggedEntry range(destroyed);
    range.Store("Range", 144 * MHz, 146 * MHz, 25 * kHz, 0);
    AddChild(range, "A", 144500000, 144500000);
    AddChild(range, "Old", 145 * MHz, 145 * MHz);
    AddChild(range, "C", 145500000, 145500000);
    EXPECT_NE(AddChild(range, "New", 145 * MHz, 145 * MHz), nullptr);
    EXPECT_THAT(ChildNames(range), ElementsAre("A", "New", "C"));
    EXPECT_THAT(destroyed, ElementsAre("Old"));
}

TEST(FreqEntryAdd, EqualRangesAndSingleAtARangeEdgeAreBothKept) {
    FreqEntry root;
    AddChild(root, "Band", 144 * MHz, 146 * MHz);
    AddChild(root, "Band again", 144 * MHz, 146 * MHz);
    AddChild(root, "Edge", 144 * MHz, 144 * MHz);
    EXPECT_THAT(ChildNames(root), ElementsAre("Band", "Band again", "Edge"));
}

TEST(FreqEntryAdd, MovesASubtreeFromElsewhere) {
    FreqEntry root;
    FreqEntry* from = AddChild(root, "From", 144 * MHz, 146 * MHz);
    FreqEntry* to = AddChild(root, "To", 144 * MHz, 146 * MHz);
    AddChild(*from, "Before", 144 * MHz, 144 * MHz);
    FreqEntry* moved = AddChild(*from, "Moved", 145 * MHz, 146 * MHz);
    AddChild(*from, "After", 146 * MHz, 146 * MHz);
    AddChild(*moved, "Inside", 145500000, 145500000);
    EXPECT_EQ(to->Add(moved), 1);
    EXPECT_THAT(ChildNames(*from), ElementsAre("Before", "After"));
    EXPECT_THAT(ChildNames(*to), ElementsAre("Moved"));
    EXPECT_THAT(ChildNames(*moved), ElementsAre("Inside"));
    EXPECT_EQ(from->GetChild(1)->GetPrev(), from->GetChild(0));
}

TEST(FreqEntry, GetChildAndSiblingWalkTheChain) {
    FreqEntry root;
    FreqEntry* a = AddChild(root, "A", 1 * MHz, 1 * MHz);
    FreqEntry* b = AddChild(root, "B", 2 * MHz, 2 * MHz);
    FreqEntry* c = AddChild(root, "C", 3 * MHz, 3 * MHz);
    struct {
        int Index;
        FreqEntry* Want;
    } childCases[] = {{-1, nullptr}, {0, a}, {2, c}, {3, nullptr}};
    for (auto t : childCases)
        EXPECT_EQ(root.GetChild(t.Index), t.Want) << t.Index;
    struct {
        FreqEntry* Start;
        int Count;
        FreqEntry* Want;
    } siblingCases[] = {{b, 0, b}, {a, 2, c}, {c, -2, a}, {b, 2, nullptr}, {b, -2, nullptr}};
    for (auto t : siblingCases)
        EXPECT_EQ(FreqEntry::Sibling(t.Start, t.Count), t.Want) << t.Start->GetName() << t.Count;
}

TEST(FreqEntry, FreeChildrenDestroysFirstToLastWithTheirSubtrees) {
    std::vector<std::string> destroyed;
    LoggedEntry root(destroyed);
    FreqEntry* a = AddChild(root, "A", 1 * MHz, 2 * MHz);
    AddChild(*a, "A1", 1 * MHz, 1 * MHz);
    AddChild(root, "B", 3 * MHz, 3 * MHz);
    root.FreeChildren();
    EXPECT_EQ(root.GetFirstChild(), nullptr);
    EXPECT_THAT(destroyed, ElementsAre("A1", "A", "B"));
    EXPECT_NE(AddChild(root, "Again", 3 * MHz, 3 * MHz), nullptr);
}

TEST(FreqEntry, DestroyingALinkedEntryLeavesTheTreeConsistent) {
    FreqEntry root;
    AddChild(root, "A", 1 * MHz, 1 * MHz);
    FreqEntry* b = AddChild(root, "B", 2 * MHz, 3 * MHz);
    AddChild(*b, "B1", 2 * MHz, 2 * MHz);
    AddChild(root, "C", 4 * MHz, 4 * MHz);
    delete b;
    EXPECT_THAT(ChildNames(root), ElementsAre("A", "C"));
    EXPECT_EQ(root.GetChild(1)->GetPrev(), root.GetChild(0));
}

TEST(FreqEntry, FlattenKeepsTreeOrderAndReplacesEqualFrequenciesInPlace) {
    FreqEntry root;
    FreqEntry* range = AddChild(root, "Range", 50 * MHz, 500 * MHz);
    AddChild(*range, "100 first", 100 * MHz, 100 * MHz);
    AddChild(*range, "200", 200 * MHz, 200 * MHz);
    FreqEntry* sub = AddChild(*range, "Sub", 50 * MHz, 400 * MHz);
    AddChild(*sub, "100 again", 100 * MHz, 100 * MHz);
    AddChild(*sub, "300", 300 * MHz, 300 * MHz);
    std::unique_ptr<FreqEntry> list = range->Flatten();
    EXPECT_THAT(ChildNames(*list), ElementsAre("100 again", "200", "300"));
    EXPECT_EQ(list->GetMinFreq(), MinEntryFreq);
    EXPECT_EQ(list->GetMaxFreq(), MaxEntryFreq);
    // Flattening more into the same list appends only what is new.
    AddChild(root, "400", 400 * MHz, 400 * MHz);
    list = root.Flatten(std::move(list));
    EXPECT_THAT(ChildNames(*list), ElementsAre("100 again", "200", "300", "400"));
}

} // namespace
