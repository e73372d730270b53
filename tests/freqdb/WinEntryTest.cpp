/*
 * Checks that a tree of entries and the nodes a MemoryTreeView holds for it stay in step while
 * entries are added, moved, renamed, cut, replaced, read from text and destroyed. The tests change
 * the tree through the entries and then compare the view's outline, which has one line per node,
 * indented by depth and ending in # and the picture number. Many finish with ExpectNodesInStep,
 * which walks the tree from the root and also catches nodes left over. Raw entry pointers are
 * borrowed from the tree, so a test may use one only until its entry is deleted or replaced.
 */
#include "WinEntry.h"
#include "EntryTestUtil.h"
#include "FreqFile.h"
#include "MemoryTreeView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A root "All Frequencies" shown in an in-memory view, and a check that every entry's node is
// where the tree says it must be.
class WinEntryTest : public ::testing::Test {
protected:
    // Declared before Root and so destroyed after it: entries delete their nodes from this view as
    // they go.
    MemoryTreeView View;
    std::unique_ptr<WinEntry> Root = std::make_unique<WinEntry>("All Frequencies", View);

    // The cast is unchecked, so AddChild must have made a WinEntry here; a plain entry goes in
    // through Adopt instead, as in PlainEntriesInTheTreeHaveNoNode.
    WinEntry* Add(FreqEntry& parent, std::string_view name, int32_t lower, int32_t upper) {
        return static_cast<WinEntry*>(AddChild(parent, name, lower, upper));
    }

    // The serial number of the entry's node, or 0 when the view holds no node for it. Tests
    // that a node was deleted go by this number: a new node may get the old one's address.
    std::uint64_t SerialOf(const FreqEntry* entry) const {
        // The cast gives null for a null pointer and for a plain entry alike, and both end up as
        // 0.
        auto* w = dynamic_cast<const WinEntry*>(entry);
        const MemoryTreeView::Node* node = w ? View.Find(w->GetNode()) : nullptr;
        return node ? node->Serial() : 0;
    }

    // Nodes exactly for entries whose parent has one, under the parent's node, with the
    // entry's name and picture; nothing else in the view.
    void ExpectNodesInStep() {
        // Starts at 1 for the root, which CheckChildren does not visit. A root with Band and Sub
        // below it gives 3, so a node left behind by a deleted entry makes NodeCount larger than
        // this.
        std::size_t shown = 1;
        CheckChildren(*Root, shown);
        EXPECT_EQ(View.NodeCount(), shown);
        EXPECT_THAT(View.Misuse, IsEmpty());
    }
    // Returns its count through the reference because ASSERT_NE needs a void function. A failed
    // assertion ends only the current level; the callers carry on with a count that is then too
    // low.
    void CheckChildren(const WinEntry& parent, std::size_t& shown) {
        for (FreqEntry* c = parent.GetFirstChild(); c; c = c->GetNext()) {
            auto* w = dynamic_cast<WinEntry*>(c);
            // Skips the children of a plain entry too, as there is no parent node for theirs to be
            // under.
            if (!w) continue;
            const MemoryTreeView::Node* node = View.Find(w->GetNode());
            ASSERT_NE(node, nullptr) << w->GetName();
            EXPECT_EQ(node->Parent(), View.Find(parent.GetNode())) << w->GetName();
            EXPECT_EQ(node->Text(), w->GetName());
            EXPECT_EQ(node->Picture(), PictureOf(*w)) << w->GetName();
            ++shown;
            CheckChildren(*w, shown);
        }
    }
};

TEST_F(WinEntryTest, RootIsMadeAtTheTopAndSelected) {
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n");
    EXPECT_EQ(View.Selected(), View.Find(Root->GetNode()));
    // An entry made from just a name and a view has its node at once, before it is in any tree. It
    // is destroyed at the end of the test, while the view still exists.
    WinEntry folder("Bank A", View);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  Bank A #0\n") << "under the top node";
}

TEST_F(WinEntryTest, AddShowsTheChildAndItsSubtreeSortedByText) {
    auto band = MakeEntry<WinEntry>("Band", 144 * MHz, 146 * MHz);
    AddChild(*band, "Zulu", 145 * MHz, 145 * MHz);
    AddChild(*band, "Alpha", 144500000, 144500000);
    // Being a parent is not enough to get a node: Band has two children by now, but nodes for all
    // three appear only when Adopt puts it under the shown root.
    EXPECT_EQ(band->GetNode(), nullptr);
    ASSERT_EQ(Root->Adopt(std::move(band)), 1);
    Add(*Root, "Air", 118 * MHz, 137 * MHz);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n"
                              "  Air #0\n"
                              "  Band #0\n"
                              "    Alpha #1\n"
                              "    Zulu #1\n");
    // Child 0 is Band, adopted before Air. Entries stay in the order they were added, so Zulu
    // comes first here although the view sorts Alpha above it.
    EXPECT_THAT(ChildNames(*Root->GetChild(0)), ElementsAre("Zulu", "Alpha")) << "entry order";
    ExpectNodesInStep();
}

TEST_F(WinEntryTest, MoveRemakesTheNodesUnderTheNewParent) {
    WinEntry* from = Add(*Root, "From", 144 * MHz, 146 * MHz);
    WinEntry* to = Add(*Root, "To", 144 * MHz, 146 * MHz);
    WinEntry* moved = Add(*from, "Moved", 145 * MHz, 146 * MHz);
    WinEntry* inside = Add(*moved, "Inside", 145500000, 145500000);
    // Both serials must be read before the move, since afterwards the entries lead only to their
    // new nodes.
    const std::uint64_t oldMoved = SerialOf(moved);
    const std::uint64_t oldInside = SerialOf(inside);
    // The entry is still under From here: Add takes it out of its old parent itself, without an
    // Unlink first.
    ASSERT_EQ(to->Add(moved), 1);
    EXPECT_TRUE(View.WasDeleted(oldMoved));
    EXPECT_TRUE(View.WasDeleted(oldInside));
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n"
                              "  From #0\n"
                              "  To #0\n"
                              "    Moved #0\n"
                              "      Inside #1\n");
    ExpectNodesInStep();
}

TEST_F(WinEntryTest, SetRefreshesTextPictureAndSortedPlace) {
    WinEntry* a = Add(*Root, "A", 144 * MHz, 146 * MHz);
    Add(*Root, "B", 118 * MHz, 137 * MHz);
    // Changes three things at once: the text to C, the place from before B to after it, and the
    // picture from 0 to 1, because 145 to 145 MHz is a single frequency.
    EXPECT_EQ(a->Set("C", 145 * MHz, 145 * MHz, 25 * kHz, 0), 1);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  B #0\n  C #1\n");
    // A refused Set still shows the current values (here a name that Copy changed).
    a->Copy(*MakeEntry("D", 145 * MHz, 145 * MHz));
    // The lower limit of 150 MHz is above the upper one of 140 MHz, so Set returns 0 and the name
    // E is not taken.
    EXPECT_EQ(a->Set("E", 150 * MHz, 140 * MHz, 25 * kHz, 0), 0);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  B #0\n  D #1\n");
    ExpectNodesInStep();
}

TEST_F(WinEntryTest, SearchFolderPictureLastsUntilTheNextSet) {
    WinEntry* folder = Add(*Root, "Search", MinEntryFreq, MaxEntryFreq);
    folder->SetPicture(PictureSearch);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  Search #2\n");
    // Name and range are the same as before, yet Set works the picture out afresh from the range,
    // which turns 2 back into 0.
    folder->Set("Search", MinEntryFreq, MaxEntryFreq, 50, 0);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  Search #0\n");
}

TEST_F(WinEntryTest, CutAndDestroyDeleteTheSubtreesNodes) {
    WinEntry* band = Add(*Root, "Band", 144 * MHz, 146 * MHz);
    WinEntry* sub = Add(*band, "Sub", 145 * MHz, 146 * MHz);
    Add(*sub, "Deep", 145500000, 145500000);
    WinEntry* other = Add(*Root, "Other", 118 * MHz, 137 * MHz);
    Add(*other, "Tower", 118100000, 118100000);

    // Unlink leaves the entry without an owner, so the test takes it over on the next line.
    band->Unlink();
    std::unique_ptr<WinEntry> cut(band);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  Other #0\n    Tower #1\n");
    // Sub is still a child of the cut Band, but its node went together with Band's.
    EXPECT_EQ(sub->GetNode(), nullptr);
    EXPECT_THAT(ChildNames(*cut), ElementsAre("Sub")) << "a cut entry keeps its children";
    ExpectNodesInStep();

    // The tree owns the entry again once Add returns 1, hence the release.
    ASSERT_EQ(Root->Add(cut.release()), 1); // paste
    // The root, Band, Sub, Deep, Other and Tower.
    EXPECT_EQ(View.NodeCount(), 6u);
    ExpectNodesInStep();

    // Deleting an entry that is still in the tree also takes it out of its parent's children; Root
    // must not reach it afterwards.
    delete other;
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  Band #0\n    Sub #0\n      Deep #1\n");
    // Destroys the tree while the view is still there to be asked. ExpectNodesInStep cannot
    // follow, as it dereferences Root.
    Root.reset();
    EXPECT_EQ(View.NodeCount(), 0u);
    EXPECT_THAT(View.Misuse, IsEmpty());
}

TEST_F(WinEntryTest, ReplacingAnEqualSingleFrequencyReplacesItsNode) {
    WinEntry* band = Add(*Root, "Band", 144 * MHz, 146 * MHz);
    // Keeps the serial and not the entry, because adding New at the same 145 MHz puts it in Old's
    // place.
    const std::uint64_t oldSerial = SerialOf(Add(*band, "Old", 145 * MHz, 145 * MHz));
    Add(*band, "New", 145 * MHz, 145 * MHz);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  Band #0\n    New #1\n");
    EXPECT_TRUE(View.WasDeleted(oldSerial)) << "a new node, not the old one renamed";
    ExpectNodesInStep();
}

TEST_F(WinEntryTest, NamedFolderLosesItsFirstNodeWhenInserted) {
    auto folder = std::make_unique<WinEntry>("Bank A", View);
    AddChild(*folder, "Channel", 145 * MHz, 145 * MHz);
    Add(*Root, "Air", 118 * MHz, 137 * MHz);
    // The folder already has a node from its constructor, so a first node that was not deleted
    // would show up as a second Bank A line.
    ASSERT_EQ(Root->Adopt(std::move(folder)), 1);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  Air #0\n  Bank A #0\n    Channel #1\n");
    ExpectNodesInStep();
}

TEST_F(WinEntryTest, PlainEntriesInTheTreeHaveNoNode) {
    WinEntry* band = Add(*Root, "Band", 144 * MHz, 146 * MHz);
    // Adopt returns 1 although nothing new is shown: the plain entry is a full member of the tree.
    ASSERT_EQ(band->Adopt(MakeEntry("Plain", 145 * MHz, 145 * MHz)), 1);
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n  Band #0\n");
    ExpectNodesInStep();
}

TEST_F(WinEntryTest, FindByNodeSearchesTheWholeTree) {
    WinEntry* band = Add(*Root, "Band", 144 * MHz, 146 * MHz);
    WinEntry* deep = Add(*band, "Deep", 145 * MHz, 145 * MHz);
    WinEntry* after = Add(*Root, "After", 118 * MHz, 137 * MHz);
    EXPECT_EQ(WinEntry::FindByNode(Root.get(), deep->GetNode()), deep);
    EXPECT_EQ(WinEntry::FindByNode(Root.get(), after->GetNode()), after);
    // The search covers the given entry, what is below it and the siblings after it. Band comes
    // before After, so Deep is not found from there.
    EXPECT_EQ(WinEntry::FindByNode(after, deep->GetNode()), nullptr) << "only later siblings";
    EXPECT_EQ(WinEntry::FindByNode(Root.get(), nullptr), nullptr);
    deep->SelectNode();
    EXPECT_EQ(View.Selected(), View.Find(deep->GetNode()));
}

TEST_F(WinEntryTest, AddNewEntryMakesOneEntryInTheMiddleOfTheRange) {
    WinEntry* band = Add(*Root, "2m", 144 * MHz, 146 * MHz);
    FreqEntry* r0 = AddChild(*band, "R0", 145600000, 145600000, 12500, 0x801);
    // R0 is a single frequency and cannot hold another entry, so the new one goes into its parent
    // Band, at (144 + 146) / 2 = 145 MHz.
    FreqEntry* made = AddNewEntry(r0, "New Entry");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), band);
    EXPECT_EQ(made->GetMinFreq(), 145 * MHz);
    EXPECT_EQ(made->GetMaxFreq(), 145 * MHz);
    EXPECT_EQ(made->GetStep(), 12500) << "the step and flags of the entry it was made at";
    EXPECT_EQ(made->GetFlags(), 0x801);
    EXPECT_EQ(View.Selected(), View.Find(static_cast<WinEntry*>(made)->GetNode()));
    EXPECT_EQ(View.FocusCount, 1);
    // The middle is taken: the next new entry goes a step above it, never in its place.
    FreqEntry* second = AddNewEntry(band, "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetMinFreq(), 145 * MHz + band->GetStep());
    EXPECT_THAT(ChildNames(*band), ElementsAre("R0", "New Entry", "Second"));
    ExpectNodesInStep();
}

// The steps above the middle first, then those below it; a folder without a free step takes
// nothing and keeps what it has.
TEST_F(WinEntryTest, AddNewEntryTakesTheNextFreeStepAndNeverReplaces) {
    WinEntry* narrow = Add(*Root, "Narrow", 145 * MHz, 145025000);
    // Gives the folder a step of 12500 Hz, which leaves exactly three places in its range: 145,
    // 145.0125 and 145.025 MHz.
    ASSERT_EQ(narrow->Set("Narrow", 145 * MHz, 145025000, 12500, 1), 1);
    std::vector<int32_t> got;
    for (int i = 0; i < 3; ++i) {
        FreqEntry* made = AddNewEntry(narrow, Numbered("New ", i));
        ASSERT_NE(made, nullptr) << i;
        got.push_back(made->GetMinFreq());
    }
    // The middle, 145.0125 MHz, goes first, then one step up. The next step up would leave the
    // range, so the third entry goes one step below the middle.
    EXPECT_THAT(got, ElementsAre(145012500, 145025000, 145 * MHz));
    // 0 stands for no free place.
    EXPECT_EQ(FreeNewEntryFreq(*narrow, 12500), 0);
    EXPECT_EQ(AddNewEntry(narrow, "No room"), nullptr);
    EXPECT_THAT(ChildNames(*narrow), ElementsAre("New 0", "New 1", "New 2"));
    ExpectNodesInStep();
}

TEST_F(WinEntryTest, AddNewEntryNeedsARangeWithANode) {
    // Has a proper range but was never put under a shown parent, so it has no node and is refused.
    auto loose = MakeEntry<WinEntry>("Loose", 144 * MHz, 146 * MHz);
    EXPECT_EQ(AddNewEntry(loose.get(), "New Entry"), nullptr);
    EXPECT_EQ(loose->GetFirstChild(), nullptr);
    auto single = MakeEntry<WinEntry>("Single", 145 * MHz, 145 * MHz);
    EXPECT_EQ(AddNewEntry(single.get(), "New Entry"), nullptr) << "no range holds it";
}

TEST_F(WinEntryTest, ReadingAFileShowsItsEntriesAndReplacesEqualSingleFrequencies) {
    // The tab at the start of the third line puts Inside under Band; the other tabs part a name
    // from its frequencies.
    const char* text = "Single\t145MHz\nBand\t144MHz-146MHz\n\tInside\t145MHz\n";
    EXPECT_EQ(ReadFreqText(*Root, text), 3);
    const std::uint64_t firstSingle = SerialOf(Root->GetChild(0));
    // The count is again 3, replaced entries included. Single takes the place of its equal, while
    // Band is a range and is added a second time.
    EXPECT_EQ(ReadFreqText(*Root, text), 3);
    EXPECT_TRUE(View.WasDeleted(firstSingle)) << "the replaced entry's node is gone";
    EXPECT_EQ(View.Outline(), "All Frequencies #0\n"
                              "  Band #0\n"
                              "    Inside #1\n"
                              "  Band #0\n"
                              "    Inside #1\n"
                              "  Single #1\n");
    ExpectNodesInStep();
}

TEST_F(WinEntryTest, DestroyHookLetsTheOwnerForgetASelectedEntry) {
    WinEntry* band = Add(*Root, "Band", 144 * MHz, 146 * MHz);
    FreqEntry* selected = Add(*band, "Selected", 145 * MHz, 145 * MHz);
    // Holds selected by reference, so the hook must not outlive it; being declared later, it is
    // destroyed first.
    EntryDestroyHook forget([&selected](const FreqEntry* e) {
        if (e == selected) selected = nullptr;
    });
    // Deletes the parent and not the selected entry itself, so the hook has to be called for
    // entries destroyed along with their parent as well.
    delete band;
    EXPECT_EQ(selected, nullptr);
}

} // namespace
